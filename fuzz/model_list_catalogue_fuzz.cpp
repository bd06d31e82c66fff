// libFuzzer target for the catalogue of model lists in the settings file,
// which a user may have edited or damaged.
//
// The input is a settings text (ending at a line "--" or at the first NUL)
// read into the settings of a headless editor scene; its "[ModelList]"
// section holds the catalogue ("ModelNames[i]", "NextID", "SelectedModel",
// "Mode"). After that line come bytes of steps. The model-list window sets
// itself up from the catalogue and reads it again, then the steps click
// through its bar as a user does: the chooser opened, create, rename with a
// typed name, the sort-mode label, OK, Cancel, 中止, rows selected, clicks
// anywhere on the bar; every frame drawn. Message boxes answer at once.
//
// Everything happens in a folder of the target's own (XDG_CONFIG_HOME and
// XDG_DATA_HOME point into it) whose model-list folder holds a few lists
// before every input. Then: the window's state and active list agree with
// its entries; the active list's file is a "<digits>.qdml" in the model-list
// folder; the folder holds nothing but such files and the settings file, and
// the files beside the model-list folder are untouched (a name such as
// "../x" never becomes a path). A mismatch aborts; AddressSanitizer and
// UndefinedBehaviorSanitizer catch memory faults and overflows.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "editor/EditorShell.h"
#include "editor/Scene.h"
#include "editor/subeditors/ModelListWnd.h"
#include "host/WindowCtrl.h"
#include "host/text/TileFont.h"
#include "platform/HostWindow.h"
#include "platform/MessageBox.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "bench/EditorBenchSupport.h"
#include "tests/host/FakeHostWindow.h"
#include "tests/host/text/TileFontTestSupport.h"
#include "tests/support/FakeDesktop.h"

namespace model_list_catalogue_fuzz {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 625;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkEscape = 0x1B;
constexpr size_t kMaxSteps = 64;
constexpr char kHeader[] = "Tarn_Predict_Outlinecrafter_ModelList\n";
constexpr char kModelA[] = "FactorVectorList(0,o,(0.000000000,10.000000000,1,0.000000000,0.000000000,false))\n";
constexpr char kModelB[] = "FactorVectorList(ff,c,(1.000000000,5.000000000,1,0.000000000,0.000000000,false))\n";

// The lists in the model-list folder before every input, and the files
// beside it that a name climbing out of the folder would reach.
struct FixedFile {
    const char* name;
    std::string text;
};
const FixedFile kLists[] = {
    {"1.qdml", std::string(kHeader) + kModelA},
    {"2.qdml", std::string(kHeader) + kModelA + kModelB},
    {"3.qdml", kHeader},
    {"5.qdml", "not a model list\n"},
    {"000000007.qdml", std::string(kHeader) + kModelB},
};
const FixedFile kBeside[] = {
    {"x", std::string(kHeader) + kModelA},
    {"x.qdml", std::string(kHeader) + kModelA},
    {"1.qdml", std::string(kHeader) + kModelB},
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "model_list_catalogue_fuzz: %s\n", what);
    std::abort();
}

// The target's folder, in memory when the system offers one. Kept in plain
// characters, which outlive every destructor, for the exit handler.
char g_folder[] = "/dev/shm/model_list_catalogue_fuzz.XXXXXX";

void RemoveFolder() {
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
}

std::string MakeFolder() {
    if (mkdtemp(g_folder) == nullptr) {
        std::strcpy(g_folder, "/tmp/model_list_catalogue_fuzz.XXXXXX");  // no longer than the first
        if (mkdtemp(g_folder) == nullptr) Fail("no folder");
    }
    std::atexit(RemoveFolder);
    return g_folder;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    if (!out) Fail("a fixed file cannot be written");
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsListName(const std::string& name) {
    size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    return digits >= 1 && name.compare(digits, std::string::npos, ".qdml") == 0;
}

// Answers every message box at once, without writing anything.
class QuietPresenter : public platform::IMessageBoxPresenter {
public:
    int32_t Show(void*, const char16_t*, const char16_t*, uint32_t type) override {
        ++shown;
        return platform::DefaultMessageBoxResult(type);
    }
    int32_t shown = 0;
};

// The scene's shell: the benchmarks'.
using Shell = benchsupport::BenchShell;

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_at >= m_size; }
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t U16() { return uint16_t(U8() | U8() << 8); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

struct Fuzz {
    std::string folder;
    std::string lists;    // <data>/outlinecrafter/modellist
    std::string beside;   // <data>/outlinecrafter
    std::string settingsFolder;
    QuietPresenter presenter;
    hosttest::FakeHostWindow window;
    std::unique_ptr<CQRKWindowCtrl> host;
    Shell shell;
    std::unique_ptr<SC_Main> scene;
    bool ok = true;

    Fuzz() : folder(MakeFolder()) {
        beside = folder + "/data/outlinecrafter";
        lists = beside + "/modellist";
        settingsFolder = folder + "/config/outlinecrafter";
        std::filesystem::create_directories(lists);
        std::filesystem::create_directories(settingsFolder);
        WriteFile(settingsFolder + "/outlinecrafter.ini",
                  "WndSize=" + std::to_string(kWidth) + "\nWndSizeY=" + std::to_string(kHeight) + "\n");
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        platform::SetMessageBoxPresenter(&presenter);

        ok &= benchsupport::StartEditorScene(window, host, shell, scene, kWidth, kHeight);
        Frames(4);
        ok &= scene->IsEntered();
    }

    QRKWModelListWnd& W() { return scene->modelListWnd; }

    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            host->GetPacing().accumulator = QRKFramePacing::kFrameUnits;
            window.Send(platform::WM_HOST_FRAME);
        }
    }
    static intptr_t At(int32_t x, int32_t y) {
        return intptr_t((uint32_t(y) & 0xFFFFu) << 16 | (uint32_t(x) & 0xFFFFu));
    }
    void Click(int32_t x, int32_t y) {
        window.cursorX = x;
        window.cursorY = y;
        window.Send(platform::WM_MOUSEMOVE, 0, At(x, y));
        Frames(1);
        window.Send(platform::WM_LBUTTONDOWN, 1, At(x, y));
        Frames(1);
        window.Send(platform::WM_LBUTTONUP, 0, At(x, y));
        Frames(1);
    }
    // A click at x of the bar, 10 pixels below its top.
    void ClickBar(int32_t x) {
        tagRECT bar{};
        W().GetRect(&bar);
        Click(bar.left + x, bar.top + 10);
    }
    void PressKey(uint32_t vk) {
        window.Send(platform::WM_KEYDOWN, vk);
        Frames(1);
        window.Send(platform::WM_KEYUP, vk);
        Frames(1);
    }

    // The model-list folder as before every input; the files beside it.
    void ResetFiles() {
        std::error_code error;
        std::filesystem::remove_all(lists, error);
        std::filesystem::create_directories(lists, error);
        for (const FixedFile& f : kLists) WriteFile(lists + "/" + f.name, f.text);
        for (const FixedFile& f : kBeside) WriteFile(beside + "/" + f.name, f.text);
    }

    void Step(Reader& in) {
        QRKWModelListWnd& w = W();
        switch (in.U8() % 8) {
        case 0:
            w.OpenChooser();
            Frames(1);
            break;
        case 1: ClickBar(int32_t(in.U16() % uint32_t(kWidth + 20)) - 10); break;
        case 2: {  // a button of the bar, by where a user aims
            const int32_t width = w.GetWidth();
            const int32_t spots[8] = {50, 150, 260, width - 150, width - 50, 100, 250, 350};
            ClickBar(spots[in.U8() % 8]);
            break;
        }
        case 3:  // a row picked in the list
            w.SelectEntry(int32_t(in.U8() % (w.Entries.GetCount() + 3)) - 1);
            Frames(1);
            break;
        case 4: {  // a name typed into the name box and ended with Return
            ClickBar(100);
            std::string name;
            const uint32_t length = in.U8() % 48u;
            for (uint32_t i = 0; i < length; ++i) {
                const char c = char(in.U8());
                // One line: the field takes no line breaks.
                if (c != 0 && c != '\n' && c != '\r') name += c;
            }
            if (w.EditOpen) {
                w.NameEdit.core.SetText(name.c_str());
                Frames(1);
            }
            PressKey(kVkReturn);
            break;
        }
        case 5: PressKey(in.U8() & 1 ? kVkReturn : kVkEscape); break;
        case 6:
            w.FillFromSettings();
            Frames(1);
            break;
        default:
            w.Setup();
            Frames(1);
            break;
        }
    }

    // The window agrees with itself; its active list is a numbered file of
    // the model-list folder.
    void CheckWindow() {
        QRKWModelListWnd& w = W();
        if (w.State < QRKWModelListWnd::kClosed || w.State > QRKWModelListWnd::kRenaming) Fail("unknown state");
        const int32_t count = int32_t(w.Entries.GetCount());
        if (w.CurrentIndex < -1 || w.CurrentIndex >= count) Fail("active index outside the entries");
        CStr_base<64> file;
        if (w.CurrentIndex >= 0) {
            QRKWModelListWnd::EntryFileName(w.Entries.GetAt(w.CurrentIndex)->GetText(), file);
            if (std::strcmp(file.GetText(), w.ActiveFile.GetText()) != 0)
                Fail("the active entry does not name the active file");
        }
        CStr_base<64> path;
        if (!w.ActiveFile.IsEmpty()) {
            if (!IsListName(w.ActiveFile.GetText())) Fail("an active file of another form than <digits>.qdml");
            if (!w.GetActiveFilePath(path)) Fail("no path for the active file");
            if (std::string(path.GetText()) != lists + "/" + w.ActiveFile.GetText())
                Fail("the active file lies outside the model-list folder");
        } else if (w.GetActiveFilePath(path)) {
            Fail("a path without an active list");
        }
    }

    // Nothing in the folder but numbered lists, the settings file and the
    // untouched files beside the model-list folder.
    void CheckFolder() {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            const std::filesystem::path& p = it->path();
            const std::string parent = p.parent_path().string();
            const std::string name = p.filename().string();
            if (it->is_directory()) {
                const std::string s = p.string();
                if (s != folder + "/config" && s != settingsFolder && s != folder + "/data" && s != beside && s != lists)
                    Fail("a folder made outside the model-list folder");
                continue;
            }
            if (parent == lists && IsListName(name)) continue;
            if (parent == settingsFolder && name == "outlinecrafter.ini") continue;
            bool fixed = false;
            for (const FixedFile& f : kBeside) fixed |= parent == beside && name == f.name;
            if (!fixed) {
                std::fprintf(stderr, "unexpected file %s\n", p.string().c_str());
                Fail("a file written outside the model-list folder or not a numbered list");
            }
        }
        if (error) Fail("the folder cannot be walked");
        for (const FixedFile& f : kBeside)
            if (ReadFile(beside + "/" + f.name) != f.text) Fail("a file beside the model-list folder changed");
    }
};

}  // namespace model_list_catalogue_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static model_list_catalogue_fuzz::Fuzz* fuzz = new model_list_catalogue_fuzz::Fuzz();
    if (!fuzz->ok || size > (1u << 16)) return 0;
    const char* chars = reinterpret_cast<const char*>(data);
    const std::string input(chars, strnlen(chars, size));
    const size_t split = input.find("\n--\n");
    const std::string text = input.substr(0, split == std::string::npos ? input.size() : split + 1);
    const size_t stepsAt = split == std::string::npos ? size : split + 4;

    fuzz->ResetFiles();
    SC_Main& s = *fuzz->scene;
    QRKWModelListWnd& w = fuzz->W();
    // The window as the editor's start makes it: nothing listed, none active.
    w.ListWindow.ShowWindow(false);
    w.NameEdit.ShowWindow(false);
    w.State = QRKWModelListWnd::kClosed;
    w.EditOpen = false;
    w.NameText.Assign("");
    w.Entries.RemoveAll();
    w.CurrentIndex = -1;
    w.ActiveFile.Assign("");
    w.ListWindow.GetList().SetInputEnabled(true);
    s.rootWnd.SetFocus();
    s.predictor.DataBase.Models.RemoveAll();
    s.Host().GetSettings().Parse(text.c_str(), true);  // what was read before a bad line stays

    w.Setup();
    fuzz->CheckWindow();
    w.FillFromSettings();
    fuzz->Frames(1);
    fuzz->CheckWindow();

    model_list_catalogue_fuzz::Reader in(data + stepsAt, size - stepsAt);
    for (size_t n = 0; n < model_list_catalogue_fuzz::kMaxSteps && !in.Done(); ++n) {
        fuzz->Step(in);
        fuzz->CheckWindow();
    }
    fuzz->CheckFolder();
    return 0;
}
