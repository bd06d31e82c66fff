/*
 * Turns a save or open request's filter text into name and pattern pairs, picks the extension that
 * the selected filter's first single-extension pattern names (else the request's default), and
 * appends it to a typed name whose last "/" part has no ".". ParseFileFilter splits with the
 * character-aware splitter, and both SaveExtension overloads and WithExtension build on its
 * result.
 */
#include "platform/FileDialog.h"

#include <cstring>

#include "platform/Cp932.h"

namespace platform {

namespace {

// The parts of `text` between `separator` bytes that stand between
// characters. `stopAtEmpty`: an empty part ends the list.
std::vector<std::string> SplitBetweenCharacters(const char* text, size_t length, char separator,
                                                bool stopAtEmpty) {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // A lead byte and its trail are copied as one character, so a trail byte equal to the
        // separator never splits; a lead byte in the last position is read alone.
        if (IsCp932LeadByte(b) && i + 1 < length) {
            part.push_back(text[i]);
            part.push_back(text[++i]);
            continue;
        }
        if (text[i] != separator) {
            part.push_back(text[i]);
            continue;
        }
        // With stopAtEmpty the closing "||" ends the list; without it empty parts are kept for the
        // caller to drop.
        if (part.empty() && stopAtEmpty) return parts;
        parts.push_back(std::move(part));
        part.clear();
    }
    // A last part with no separator after it is kept, so "a|b" yields both parts.
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // "  *.txt " -> "*.txt"; blank text gives an empty string.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The one extension a pattern names ("*.qdx" -> "qdx"); empty for a pattern
// of several ("*.*", "*", "a*.q?x").
std::string ExtensionOfPattern(const std::string& pattern) {
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return {};
    const std::string extension = pattern.substr(2);
    // "*.*" leaves "*" and "a*.q?x" fails the prefix, so neither names one extension.
    if (extension.find_first_of("*?.") != std::string::npos) return {};
    return extension;
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(const char* filter) {
    std::vector<FileFilter> filters;
    if (filter == nullptr) return filters;
    const std::vector<std::string> parts = SplitBetweenCharacters(filter, std::strlen(filter), '|', true);
    // A name left without a patterns part is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter pair{parts[i], {}};
        for (const std::string& pattern :
             SplitBetweenCharacters(parts[i + 1].data(), parts[i + 1].size(), ';', false)) {
            std::string trimmed = Trimmed(pattern);
            if (!trimmed.empty()) pair.patterns.push_back(std::move(trimmed));
        }
        if (!pair.patterns.empty()) filters.push_back(std::move(pair));
    }
    return filters;
}

std::string SaveExtension(const std::vector<FileFilter>& filters, size_t filterIndex, const char* defaultExtension) {
    if (filterIndex < filters.size()) {
        for (const std::string& pattern : filters[filterIndex].patterns) {
            std::string extension = ExtensionOfPattern(pattern);
            if (!extension.empty()) return extension;
        }
    }
    return defaultExtension != nullptr ? std::string(defaultExtension) : std::string();
}

std::string SaveExtension(const FileDialogRequest& request, size_t filterIndex) {
    return SaveExtension(ParseFileFilter(request.filter), filterIndex, request.defaultExtension);
}

std::string WithExtension(const std::string& typed, const std::string& extension) {
    if (extension.empty() || typed.empty()) return typed;
    const size_t slash = typed.find_last_of('/');
    const std::string_view name = slash == std::string::npos ? std::string_view(typed)
                                                             : std::string_view(typed).substr(slash + 1);
    // A trailing "/" leaves an empty name, and a name such as "foo.bak" keeps its own extension;
    // "dir.v2/foo" still becomes "dir.v2/foo.qdx".
    if (name.empty() || name.find('.') != std::string_view::npos) return typed;
    return typed + "." + extension;
}

}  // namespace platform
