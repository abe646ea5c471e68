#pragma once

#include <tessera/graphics3d/Shader.h>

namespace tessera::graphics3d {

// The fixed-function lighting model. Flags: 0x1 lighting, 0x2 two-sided lighting, 0x4 local viewer;
// without lighting, binding changes nothing. Consumes no client arrays of its own.
class FixedShader : public Shader {
    TESSERA_CLASS(Shader, "FixedShader")

public:
    static constexpr int LIGHTING = 0x1;
    static constexpr int TWO_SIDED = 0x2;
    static constexpr int LOCAL_VIEWER = 0x4;

    explicit FixedShader(int flags);
    ~FixedShader() override;

    void bind() override;
    void unbind() override;
    void recordBind(CommandList& list) override;
    void recordUnbind(CommandList& list) override;

    int getFlags() const { return flags; }

protected:
    int flags;
};

} // namespace tessera::graphics3d
