#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessera::test {

// A fresh folder under the system's temporary directory, removed with everything in it at the end.
class TempFolder {
public:
    // prefix names the folder after its user, so that one left behind by a crash can be traced.
    explicit TempFolder(const std::string& prefix = "tessera");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path() const { return root.string(); }
    std::string path(const std::string& name) const { return (root / name).string(); }
    const std::filesystem::path& folder() const { return root; }

    // Writes a file with the given bytes and answers its path.
    std::string create(const std::string& name, const std::string& bytes) const;
    std::string create(const std::string& name, const std::vector<unsigned char>& bytes) const;
    // Copies a file from elsewhere under the given name and answers the copy's path.
    std::string copy(const std::string& from, const std::string& name) const;
    std::string makeFolder(const std::string& name) const;
    void remove(const std::string& name) const;

    std::string contents(const std::string& name) const;

private:
    std::filesystem::path root;
};

} // namespace tessera::test
