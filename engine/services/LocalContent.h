#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// The folder of the bundled content: $KORVANE_CONTENT_DIR, else the source tree's content/ folder
// (the path this file was built from), else "content" under the working folder.
// Stands in until the content catalogue hands the localization and remote-config files over.
std::filesystem::path LocalContentRoot();

// A whole text file, or nothing when it cannot be read (`error` then says why). Read as content
// (ContentFile): a regular file inside its folder and within the size limit.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace Engine
