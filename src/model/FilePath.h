#pragma once

#include <compare>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// A file's path in the system's own form: UTF-16 on Windows, bytes elsewhere.
// The runtime keeps its paths in this rather than in std::filesystem::path,
// whose conversions link the C++ locale machinery (about 600 KB) into the
// static Windows executable. Tools and tests still hold std::filesystem::path
// and pass it in as it is: the native text is the same.
class FilePath {
public:
#ifdef _WIN32
    using value_type = wchar_t;
#else
    using value_type = char;
#endif
    using string_type = std::basic_string<value_type>;

    FilePath() = default;
    explicit FilePath(string_type native) : native_(std::move(native)) {}
    // UTF-8 text, as a literal in a test is.
    template <size_t N>
    FilePath(const char (&utf8Text)[N]) : FilePath(fromUtf8(std::string_view(utf8Text))) {}
    FilePath(const std::filesystem::path& path) : native_(path.native()) {}

    [[nodiscard]] static FilePath fromUtf8(std::string_view text);
    // The path as UTF-8 text, for messages.
    [[nodiscard]] std::string utf8() const;

    [[nodiscard]] const string_type& native() const { return native_; }
    [[nodiscard]] const value_type* c_str() const { return native_.c_str(); }
    [[nodiscard]] bool empty() const { return native_.empty(); }
    // The last component without its extension ("trainer" of "C:\games\trainer.exe").
    [[nodiscard]] FilePath stem() const;

    friend bool operator==(const FilePath&, const FilePath&) = default;
    friend auto operator<=>(const FilePath&, const FilePath&) = default;

private:
    string_type native_;
};
