/*
 * Builds a projection from a view window on the near plane. setPerspective works the window out
 * from an angle and an aspect ratio, frustum turns the window's current fields into a matrix, and
 * apply loads the product with the extra matrix into GL.
 */
#include <tessera/graphics3d/Camera.h>

#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/MatrixStack.h>

#include <GL/glew.h>

#include <cmath>

namespace tessera::graphics3d {

Camera::Camera(float fieldOfViewY, float aspect, float near, float far)
{
    setPerspective(fieldOfViewY, aspect, near, far);
}

void Camera::setPerspective(float fieldOfViewY, float aspect, float near, float far)
{
    this->near = near;
    this->far = far;
    height = 2.0f * near * std::tan(fieldOfViewY / 2.0f);
    width = height * aspect;
    left = -width / 2.0f;
    bottom = -height / 2.0f;
}

Matrix4<float> Camera::frustum() const
{
    Matrix4<float> p{};
    p(0, 0) = 2.0f * near / width;
    // Zero for a window centred on the axis: left -10 and width 20 give (-20 + 20) / 20 = 0.
    p(0, 2) = (2.0f * left + width) / width;
    p(1, 1) = 2.0f * near / height;
    p(1, 2) = (2.0f * bottom + height) / height;
    p(2, 2) = -(far + near) / (far - near);
    p(2, 3) = -2.0f * far * near / (far - near);
    p(3, 2) = -1.0f;
    return p;
}

void Camera::apply()
{
    Context::requireFixedPipeline(getClassName().getText());
    Matrix4<float> projection = matrix * frustum();
    GLint savedMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &savedMode);
    glMatrixMode(GL_PROJECTION);
    MatrixStack::loadRowMajor(projection.getData());
    glMatrixMode(static_cast<GLenum>(savedMode));
}

} // namespace tessera::graphics3d
