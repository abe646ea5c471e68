/*
 * Gives a test a directory of its own for the life of one object: create writes a file into it and
 * path yields the string that the code under test opens.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A fresh folder under the system's temporary directory, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder()
    {
        // The serial parts folders made within one clock tick, the process id parts test programs
        // that run side by side.
        static std::atomic<int> serial{0};
        auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        root = std::filesystem::temp_directory_path() / ("tessera-platform-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(stamp) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(root);
    }
    ~TempFolder()
    {
        // Failure is reported through this code instead of thrown, since an exception leaving a
        // destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name) const { return (root / name).string(); }
    std::string path() const { return root.string(); }

    std::string create(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the caller gets the path.
        std::ofstream(root / name, std::ios::binary) << bytes;
        return path(name);
    }

private:
    std::filesystem::path root;
};
