#pragma once
// Scripted stand-ins for the desktop services the program's commands use: the
// menu bar (a tree of items that records check marks and graying), the file
// dialogs (answers queued by the test, requests recorded), the busy cursor
// (counts), the mouse cursor (a position the test moves, hides counted, warps
// recorded or refused) and the font dialog (faces shown by a table of the
// test's, answers queued, requests recorded), the program's icon (a known
// picture) and the clipboard's image (put there by the test). Plain objects:
// no toolkit.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ApplicationIcon.h"
#include "platform/Cursor.h"
#include "platform/FileDialog.h"
#include "platform/FontDialog.h"
#include "platform/ImageClipboard.h"
#include "platform/MenuBar.h"
#include "platform/WaitCursor.h"

namespace testsupport {

class FakeMenuBar : public platform::IMenuBar {
public:
    struct Item {
        uint32_t id = 0;  // 0 for separators and popups
        std::string text;
        bool separator = false;
        bool checked = false;
        bool enabled = true;
        std::vector<Item> children;  // a popup's items
        bool popup = false;
    };

    std::vector<Item> bar;  // the top-level popups

    bool BeginPopup(const char* text) override {
        Item popup;
        popup.text = text;
        popup.popup = true;
        std::vector<Item>& into = m_open.empty() ? bar : Current().children;
        into.push_back(popup);
        m_open.push_back(&into.back());
        return true;
    }
    bool EndPopup() override {
        if (m_open.empty()) return false;
        m_open.pop_back();
        return true;
    }
    bool AppendItem(uint32_t id, const char* text) override {
        if (m_open.empty()) return false;
        Item item;
        item.id = id;
        item.text = text;
        Current().children.push_back(item);
        return true;
    }
    bool AppendSeparator() override {
        if (m_open.empty()) return false;
        Item item;
        item.separator = true;
        Current().children.push_back(item);
        return true;
    }
    bool CheckItem(uint32_t popup, uint32_t position, bool checked) override {
        Item* item = Command(popup, position);
        if (item == nullptr) return false;
        item->checked = checked;
        return true;
    }
    bool EnableItem(uint32_t popup, uint32_t position, bool enabled) override {
        Item* item = Command(popup, position);
        if (item == nullptr) return false;
        item->enabled = enabled;
        return true;
    }
    bool IsItemChecked(uint32_t popup, uint32_t position) override {
        const Item* item = Command(popup, position);
        return item != nullptr && item->checked;
    }
    bool IsItemEnabled(uint32_t popup, uint32_t position) override {
        const Item* item = Command(popup, position);
        return item != nullptr && item->enabled;
    }

    // A bar of `popups` top-level popups with `items` plain items each (ids
    // 1000 * popup + position), for code that only checks and grays.
    void BuildPlain(uint32_t popups, uint32_t items) {
        for (uint32_t p = 0; p < popups; ++p) {
            BeginPopup("popup");
            for (uint32_t i = 0; i < items; ++i) AppendItem(1000 * p + i, "item");
            EndPopup();
        }
    }

private:
    Item& Current() { return *m_open.back(); }
    Item* Command(uint32_t popup, uint32_t position) {
        if (popup >= bar.size() || position >= bar[popup].children.size()) return nullptr;
        Item& item = bar[popup].children[position];
        return item.separator || item.popup ? nullptr : &item;
    }

    // Pointers into vectors that only grow at their back while the popup
    // above them is open: the items of an open popup are not moved.
    std::vector<Item*> m_open;
};

class FakeFileDialogs : public platform::IFileDialogs {
public:
    // What the user does: the name typed (a path) and, in the save form, the
    // filter selected; the save form answers the typed name as the desktop's
    // would, with the selected filter's extension when it has none.
    struct Answer {
        platform::FileDialogResult result = platform::FileDialogResult::Cancelled;
        std::string path;
        size_t filter = 0;
    };
    struct Request {
        bool save;
        std::string defaultExtension, initialName, filter;
        uint32_t flags;
        std::string initialFolder;
    };
    std::deque<Answer> answers;  // taken front first; none left: cancelled
    std::vector<Request> requests;

    platform::FileDialogResult Run(const platform::FileDialogRequest& request, std::string& path) override {
        requests.push_back({request.save, request.defaultExtension, request.initialName, request.filter,
                            request.flags, request.initialFolder});
        if (answers.empty()) return platform::FileDialogResult::Cancelled;
        Answer answer = answers.front();
        answers.pop_front();
        path = request.save && answer.result != platform::FileDialogResult::Cancelled
                   ? platform::WithExtension(answer.path, platform::SaveExtension(request, answer.filter))
                   : answer.path;
        return answer.result;
    }
};

class FakeWaitCursor : public platform::IWaitCursor {
public:
    int32_t shows = 0;
    int32_t depth = 0;
    void Show() override {
        ++shows;
        ++depth;
    }
    void Restore() override { --depth; }
};

// The mouse cursor: the test moves x, y as the user would; SetPos moves them
// unless warping is refused (a display that will not move the cursor).
class FakeCursor : public platform::ICursor {
public:
    int32_t x = 0;
    int32_t y = 0;
    bool readable = true;
    bool warpRefused = false;
    int32_t hidden = 0;  // Hides not yet undone
    int32_t hides = 0;
    std::vector<std::pair<int32_t, int32_t>> warps;  // every SetPos granted

    bool GetPos(int32_t& outX, int32_t& outY) override {
        if (!readable) return false;
        outX = x;
        outY = y;
        return true;
    }
    bool SetPos(int32_t toX, int32_t toY) override {
        if (warpRefused) return false;
        x = toX;
        y = toY;
        warps.emplace_back(toX, toY);
        return true;
    }
    void Hide() override {
        ++hidden;
        ++hides;
    }
    void Show() override {
        if (hidden > 0) --hidden;
    }
};

// The font dialog: a name found in `shownFaces` is shown as the face it maps
// to (the program's aliases), any other as itself; each ChooseFont takes the
// next queued answer (none left: cancelled) and records the request.
class FakeFontDialog : public platform::IFontDialog {
public:
    struct Answer {
        bool chosen = false;
        platform::FontDialogChoice choice;
    };
    std::map<std::string, std::string> shownFaces;
    std::deque<Answer> answers;
    std::vector<platform::FontDialogRequest> requests;

    // Queues the user's OK with this font, or a cancel.
    void Choose(const std::string& face, int32_t pointSizeTenths, int32_t weight = 400, bool italic = false,
                bool underline = false, bool strikeOut = false) {
        Answer answer;
        answer.chosen = true;
        answer.choice = platform::FontDialogChoice{face, pointSizeTenths, weight, italic, underline, strikeOut};
        answers.push_back(answer);
    }
    void Cancel() { answers.push_back(Answer{}); }

    std::string ShownFace(const std::string& face) override {
        const auto found = shownFaces.find(face);
        return found != shownFaces.end() ? found->second : face;
    }
    bool ChooseFont(const platform::FontDialogRequest& request, platform::FontDialogChoice& choice) override {
        requests.push_back(request);
        if (answers.empty()) return false;
        const Answer answer = answers.front();
        answers.pop_front();
        if (answer.chosen) choice = answer.choice;
        return answer.chosen;
    }
};

// The program's icon as a known picture: every pixel of the picture is
// `background`, the icon's square `size` pixels wide centred on it is `icon`.
// Paints and window icons counted.
class FakeApplicationIcon : public platform::IApplicationIcon {
public:
    uint32_t background = 0xFFF0F0F0u;
    uint32_t icon = 0xFF2060C8u;
    int32_t shownOnWindow = 0;
    int32_t paints = 0;

    void ShowOnWindow() override { ++shownOnWindow; }
    bool PaintOnDialogBackground(int32_t size, uint32_t* pixels, int32_t width, int32_t height,
                                 int32_t strideWords) override {
        if (pixels == nullptr || size <= 0 || width <= 0 || height <= 0 || strideWords < width) return false;
        ++paints;
        const int32_t left = (width - size) / 2, top = (height - size) / 2;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const bool inside = x >= left && x < left + size && y >= top && y < top + size;
                pixels[size_t(y) * size_t(strideWords) + size_t(x)] = inside ? icon : background;
            }
        return true;
    }
};

// A clipboard holding the image the test puts there (none while `pixels` is
// empty); taking it and letting it go are counted.
class FakeImageClipboard : public platform::IImageClipboard {
public:
    std::vector<uint32_t> pixels;  // width x height, row by row
    int32_t width = 0;
    int32_t height = 0;
    int32_t takes = 0;
    int32_t copies = 0;

    void Put(int32_t w, int32_t h, std::vector<uint32_t> rows) {
        width = w;
        height = h;
        pixels = std::move(rows);
    }
    bool TakeImage(int32_t& w, int32_t& h) override {
        ++takes;
        m_taken = !pixels.empty();
        if (!m_taken) return false;
        w = width;
        h = height;
        return true;
    }
    bool CopyTakenImage(uint32_t* out, int32_t strideWords) override {
        const bool taken = std::exchange(m_taken, false);
        if (!taken || out == nullptr || strideWords < width) return false;
        ++copies;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                out[size_t(y) * size_t(strideWords) + size_t(x)] = pixels[size_t(y) * size_t(width) + size_t(x)];
        return true;
    }

private:
    bool m_taken = false;
};

}  // namespace testsupport
