#pragma once

#include <platform/Directory.h>

#include "support/TempFolder.h"

#include <tessera/types/String.h>

#include <filesystem>
#include <string>

// A temporary folder filled with copies of installed font files and whatever else a test puts there.
class FontFolder : public tessera::test::TempFolder {
public:
    static constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/";
    static constexpr const char* LIBERATION = "/usr/share/fonts/truetype/liberation2/";

    FontFolder() : TempFolder("tessera-fonts") {}

    // Copies an installed font (folder + file name) under its own name; answers the copy's path.
    std::string copy(const char* folder, const std::string& name) const
    {
        return TempFolder::copy(std::string(folder) + name, name);
    }
    std::string write(const std::string& name, const std::string& bytes) const { return create(name, bytes); }

    const std::filesystem::path& getPath() const { return folder(); }
    tessera::String getName() const { return tessera::String(path().c_str()); }
    // The path as the factory opens it: the folder, the separator and the file name.
    tessera::String fileName(const std::string& name) const
    {
        return tessera::String((path() + tessera::platform::pathSeparator() + name).c_str());
    }
};
