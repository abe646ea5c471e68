#pragma once

// Render resources that count how often the stacks call them, to show which calls reach GL.

#include <tessera/graphics3d/CommandList.h>
#include <tessera/graphics3d/Light.h>
#include <tessera/graphics3d/Material.h>
#include <tessera/graphics3d/Mode.h>
#include <tessera/graphics3d/Shader.h>

#include <GL/glew.h>

#include <string>
#include <vector>

struct CountingMode : tessera::graphics3d::Mode {
    void apply() override { ++applied; }
    void unapply() override { ++unapplied; }
    int applied = 0;
    int unapplied = 0;
};

struct CountingMaterial : tessera::graphics3d::Material {
    void apply() override { ++applied; }
    int applied = 0;
};

struct CountingLight : tessera::graphics3d::Light {
    void apply(int index) override { applied.push_back(index); }
    std::vector<int> applied;
};

// Logs its calls, and whether the vertex array was enabled at that moment, into a shared journal.
struct CountingShader : tessera::graphics3d::Shader {
    CountingShader(std::string label, std::uint32_t mask, std::vector<std::string>* journal)
        : label(std::move(label)), journal(journal)
    {
        arrayMask = mask;
    }
    void bind() override { note("bind"); }
    void unbind() override { note("unbind"); }
    void recordBind(tessera::graphics3d::CommandList&) override {}
    void recordUnbind(tessera::graphics3d::CommandList&) override {}

    void note(const char* what)
    {
        journal->push_back(label + " " + what + (glIsEnabled(GL_VERTEX_ARRAY) ? " vertex-on" : " vertex-off"));
    }

    std::string label;
    std::vector<std::string>* journal;
};
