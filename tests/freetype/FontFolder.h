#pragma once

#include <tessera/types/String.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

// A temporary folder filled with copies of installed font files and whatever else a test puts there.
class FontFolder {
public:
    static constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/";
    static constexpr const char* LIBERATION = "/usr/share/fonts/truetype/liberation2/";

    FontFolder()
    {
        std::random_device random;
        do
            path = std::filesystem::temp_directory_path() / ("tessera-fonts-" + std::to_string(random()));
        while (!std::filesystem::create_directory(path));
    }
    ~FontFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    FontFolder(const FontFolder&) = delete;
    FontFolder& operator=(const FontFolder&) = delete;

    // Copies an installed font (folder + file name) under its own name; answers the copy's path.
    std::string copy(const char* folder, const std::string& name) const
    {
        std::filesystem::copy_file(std::string(folder) + name, path / name);
        return (path / name).string();
    }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return (path / name).string();
    }
    std::string makeFolder(const std::string& name) const
    {
        std::filesystem::create_directory(path / name);
        return (path / name).string();
    }
    void remove(const std::string& name) const { std::filesystem::remove(path / name); }

    const std::filesystem::path& getPath() const { return path; }
    tessera::String getName() const { return tessera::String(path.string().c_str()); }
    // The path as the factory opens it: the folder, the separator and the file name.
    tessera::String fileName(const std::string& name) const
    {
        return tessera::String((path.string() + "/" + name).c_str());
    }

private:
    std::filesystem::path path;
};
