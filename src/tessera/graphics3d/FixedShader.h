#pragma once

#include <tessera/graphics3d/Shader.h>

namespace tessera::graphics3d {

// The fixed-function lighting model. Flags: 0x1 lighting, 0x2 two-sided lighting, 0x4 local viewer;
// without lighting, binding changes nothing. Consumes no client arrays of its own.
class FixedShader : public Shader {
    TESSERA_CLASS(Shader, "FixedShader")

public:
    // Flag: fixed-function lighting on.
    static constexpr int LIGHTING = 0x1;
    // Flag: both faces lit.
    static constexpr int TWO_SIDED = 0x2;
    // Flag: specular highlights from the eye's position.
    static constexpr int LOCAL_VIEWER = 0x4;

    // A shader with the flags (LIGHTING, TWO_SIDED, LOCAL_VIEWER) and array mask 0: set one with setArrayMask.
    explicit FixedShader(int flags);
    ~FixedShader() override;

    // Throws UnsupportedFeatureException, touching no GL state, in a core-profile context: it has no fixed
    // pipeline.
    void bind() override;
    void unbind() override;
    void recordBind(CommandList& list) override;
    void recordUnbind(CommandList& list) override;

    // The flags.
    int getFlags() const { return flags; }

protected:
    // The flags.
    int flags;
};

} // namespace tessera::graphics3d
