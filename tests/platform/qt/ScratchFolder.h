/*
 * Creates a uniquely named folder under the system's temporary directory on construction and
 * deletes it with its contents on destruction, so its paths hold only while the object lives.
 */
#pragma once
// A folder of its own for each test, removed afterwards.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnwick::testing {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarnwick-qt-XXXXXX").string();
        // mkdtemp fills in the six X's in place, so it needs a writable buffer, and the real name
        // is known only after it returns.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch folder");
        }
        root_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    // The names in it, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string root_;
};

} // namespace tarnwick::testing
