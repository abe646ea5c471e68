// cloth: the physics module on its own, without windows or GL. A 20 x 20 grid of weights joined by
// structural springs hangs from its two top corners under gravity; after 10 simulated seconds the program
// prints where the corners and the centre of the cloth are, and exits with 0 if the cloth came to rest
// below its pins.
#include <tessera/physics/Relaxator.h>

#include <cstdio>

using namespace tessera;
using Cloth = physics::Relaxator<float, 3>;

namespace {

constexpr unsigned side = 20;
constexpr float spacing = 0.1f; // metres between neighbours

// Semi-implicit Euler: the relaxator has updated the velocity, the callback moves the weight.
physics::Weight<float, 3>& move(physics::Weight<float, 3>& weight, float& dt)
{
    weight.position += weight.velocity * dt;
    return weight;
}

unsigned at(unsigned row, unsigned column)
{
    return row * side + column;
}

} // namespace

int main()
{
    Cloth cloth;
    cloth.setWeightCount(side * side);
    for (unsigned row = 0; row < side; ++row)
        for (unsigned column = 0; column < side; ++column) {
            cloth.weights[at(row, column)].position = {column * spacing, 0.0f, row * spacing};
            if (column + 1 < side)
                cloth.connect(at(row, column), at(row, column + 1), 1.0f);
            if (row + 1 < side)
                cloth.connect(at(row, column), at(row + 1, column), 1.0f);
        }
    cloth.resetRestLengths(); // the flat grid is the springs' rest shape
    cloth.weights[at(0, 0)].fixed = true;
    cloth.weights[at(0, side - 1)].fixed = true;
    cloth.gravity = {0.0f, -9.81f, 0.0f};
    cloth.stiffness = 20000.0f; // one constant for every spring, all masses 1
    cloth.damping = 3.0f;

    const float dt = 0.001f;
    float fastest = 0.0f;
    for (int step = 0; step < 10000; ++step) {
        cloth.relax(move, dt);
        if (step == 9999)
            for (const auto& weight : cloth.weights)
                if (!weight.fixed) // a pinned weight's velocity collects impulses that nothing applies
                    fastest = weight.velocity.length() > fastest ? weight.velocity.length() : fastest;
    }

    const Vector3<float>& pin = cloth.weights[at(0, 0)].position;
    const Vector3<float>& corner = cloth.weights[at(side - 1, 0)].position;
    const Vector3<float>& centre = cloth.weights[at(side / 2, side / 2)].position;
    std::printf("pinned corner (%.3f, %.3f, %.3f)\n", pin.x, pin.y, pin.z);
    std::printf("free corner   (%.3f, %.3f, %.3f)\n", corner.x, corner.y, corner.z);
    std::printf("centre        (%.3f, %.3f, %.3f)\n", centre.x, centre.y, centre.z);
    std::printf("springs %d, fastest weight %.4f m/s\n", cloth.springs.getCount(), fastest);
    bool hanging = corner.y < -1.0f && centre.y < pin.y && fastest < 0.05f;
    std::printf("%s\n", hanging ? "the cloth hangs at rest" : "the cloth did not settle");
    return hanging ? 0 : 1;
}
