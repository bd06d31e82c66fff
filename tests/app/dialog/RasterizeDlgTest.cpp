// The rasterize dialog (the File menu's rasterize command): the objects it
// offers and the one it preselects, the file name it proposes, the render failure, every
// format written (checked by the image tools of the system where they are
// installed), the alpha mask, its size limit, cancelled file dialogs and
// failing writers (the dialog stays open), and an export that matches the
// renderer's canvas pixel for pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog/OutlinecrafterDlg.h"
#include "app/dialog/RasterizeDlg.h"
#include "editor/EditorCommands.h"
#include "imagefiles/ImageFiles.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtHostWindow.h"
#include "platform/qt/QtText.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "tests/app/QtTestSupport.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ScriptedBoxes.h"

namespace rasterize_dlg_test {
namespace {

using namespace platform;
using testsupport::FakeDialog;

constexpr int32_t kFormats = 1008;
constexpr int32_t kMaskBox = 1018;
constexpr int32_t kObjects = 1019;

std::string Utf8(const std::string& cp932) { return QStringFromCp932(cp932.c_str()).toStdString(); }

using Boxes = testsupport::ScriptedBoxes;  // answers OK unless told otherwise

// Save dialogs answered from a queue (nullopt, or none left: cancelled),
// every request kept with its title.
class Files final : public IFileDialogs {
public:
    struct Request {
        bool save;
        std::string extension, initialName, filter, title;
        uint32_t flags;
        std::string initialFolder;
    };
    std::deque<std::optional<std::string>> answers;
    // The chosen names code page 932 cannot hold (their paths carry escapes).
    bool notRepresentable = false;
    std::vector<Request> requests;
    FileDialogResult Run(const FileDialogRequest& request, std::string& path) override {
        requests.push_back({request.save, request.defaultExtension, request.initialName, request.filter,
                            request.title, request.flags, request.initialFolder});
        if (answers.empty()) return FileDialogResult::Cancelled;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        if (!answer) return FileDialogResult::Cancelled;
        // Typed into the save form, whose first filter is selected at first.
        path = WithExtension(*answer, SaveExtension(request, 0));
        return notRepresentable ? FileDialogResult::NotRepresentable : FileDialogResult::Chosen;
    }
};

// The main dialog with scripted services and a dialog runner that works the
// rasterize dialog as a user would; the editor scene is not entered.
struct RasterizeDialog {
    struct Started {
        Started() {
            app_test::Application();
            InitRasterLibrary(1);  // false when an earlier test started it
        }
    } started;
    testsupport::FakeMenuBar menu;
    Files files;
    testsupport::FakeWaitCursor cursor;
    testsupport::FakeDialogRunner dialogs;
    QtHostWindow window;
    COutlinecrafterDlg dialog{window, DesktopServices{&menu, &files, &cursor, nullptr, nullptr, &dialogs}};

    SC_Main& Scene() { return dialog.GetEditorScene(); }
    CQDXCtrl& Doc() { return Scene().document; }
    QDXObject* Find(const char* name) { return Doc().FindObject(name); }
    void Command(uint32_t id) { window.Deliver(WindowMessage{WM_COMMAND, id, 0, nullptr, nullptr, 0}); }

    void Add(const char* name, const char* definition) {
        ASSERT_TRUE(Doc().AddObjectFromText(name, definition)) << name;
    }
    // A bitmap object showing exactly these pixels (row by row).
    QDXObject* Bitmap(const char* name, int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
        EXPECT_TRUE(Doc().AddObjectFromText(name, "Render(8,8,0,array(Fill(0,0,1,1,0,255))"));
        QDXObject* object = Find(name);
        object->Kind = QDXObject::kBitmap;
        object->Factors.RemoveAll();
        object->Canvas.Release();
        // No size rule here: a test may want a canvas the limits would refuse.
        EXPECT_TRUE(object->Canvas.Create(w, h, false));
        for (int32_t y = 0; y < h && !pixels.empty(); ++y)
            for (int32_t x = 0; x < w; ++x) *object->Canvas.PixelAt(x, y) = pixels[size_t(y) * size_t(w) + size_t(x)];
        object->Width = w;
        object->Height = h;
        object->RenderState = QDXObject::kImageReady;
        return object;
    }

    // Opens the dialog; `script` works it. The dialog's last state is in
    // dialogs.runs.back().
    void Rasterize(testsupport::FakeDialogRunner::Script script) {
        dialogs.scripts.push_back(std::move(script));
        Command(editor_cmd::kFileRasterize);
    }
};

// Chooses the object and the format, sets the mask box and presses OK;
// false when the object is not offered.
bool ChooseAndPress(FakeDialog& d, const std::string& object, int32_t format, bool mask) {
    const auto& items = d.controls.at(kObjects).items;
    int32_t index = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == object) index = int32_t(i);
    if (index < 0) return false;
    d.Choose(kObjects, index);
    d.Choose(kFormats, format);
    d.Tick(kMaskBox, mask);
    d.Press(IDOK);
    return true;
}

// A small image of straight-alpha pixels in many colours and alphas.
std::vector<uint32_t> Pattern(int32_t w, int32_t h) {
    std::vector<uint32_t> p;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p.push_back(uint32_t(0x40 + 0x30 * (y % 4)) << 24 | uint32_t(x * 15) << 16 | uint32_t(y * 30) << 8 |
                        uint32_t((x * y * 7) & 0xFF));
    return p;
}

bool HasTool(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// A command's standard output and its exit status.
std::string RunTool(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
    status = pclose(pipe);
    return out;
}

class RasterizeDlgTest : public testsupport::TempFolderTest {};

TEST_F(RasterizeDlgTest, OffersMasterTheGroupsSortedAndTheCopiedImageAndPreselectsTheCurrentObject) {
    RasterizeDialog d;
    d.Add("Master", "Render(8,8,0,array(Fill(0,0,1,1,0,255))");
    d.Add("b", "Render(8,8,0,array(Fill(0,0,1,1,0,255))");
    d.Add("a", "Render(8,8,0,array(Fill(0,0,1,1,0,255))");
    d.Bitmap("z", 2, 2, {});
    d.Add("pic", "LinkPath(\"pic.png\")");
    d.Add("other", "QDXLinkPath(\"other.qdx?Obj\")");
    d.Add("Y", "Render(8,8,0,array(Fill(0,0,1,1,0,255))");  // upper case sorts first
    const std::vector<std::string> offered = {"Master", "Y", "a", "b", "z", "pic",
                                              SC_Main::kCopiedImageName};
    const struct {
        const char* current;
        int32_t selected;
    } cases[] = {{"b", 3}, {"other", 0}, {"Master", 0}, {"z", 4}, {"pic", 5}, {"gone", 0},
                 {SC_Main::kCopiedImageName, 0}};
    for (const auto& c : cases) {
        d.Scene().objectWnd.currentObject.Assign(c.current);
        d.Rasterize([](FakeDialog&) {});
        ASSERT_FALSE(d.dialogs.runs.empty());
        const auto& run = d.dialogs.runs.back();
        EXPECT_EQ(run.templateId, 134);
        EXPECT_EQ(run.result, IDCANCEL);
        EXPECT_EQ(run.controls.at(kObjects).items, offered) << c.current;
        EXPECT_EQ(run.controls.at(kObjects).selection, c.selected) << c.current;
        EXPECT_EQ(run.controls.at(kFormats).selection, 0);
    }
    std::vector<std::string> formats;
    for (const std::string& text : d.dialogs.runs.back().controls.at(kFormats).items) formats.push_back(Utf8(text));
    EXPECT_EQ(formats, (std::vector<std::string>{"PNG", "Bitmap", "JPEG", "RCG", "WebP(Lossless)", "WebP(品質優先)",
                                                 "WebP", "WebP(サイズ優先)", "WebP(サイズ最優先)"}));
    EXPECT_TRUE(d.files.requests.empty());  // nothing asked, nothing written
}

TEST_F(RasterizeDlgTest, WaitsForNoBusyEditorAndSettlesTheEditorFirst) {
    RasterizeDialog d;
    d.dialog.BusyCount = 1;
    d.Scene().SetBitmapTool(SC_Main::BitmapTool(3));
    d.Command(editor_cmd::kFileRasterize);
    EXPECT_TRUE(d.dialogs.runs.empty());
    EXPECT_EQ(int32_t(d.Scene().GetBitmapTool()), 3);

    d.dialog.BusyCount = 0;
    d.Scene().methodWnd.RebuildRows = false;
    d.Command(editor_cmd::kFileRasterize);
    ASSERT_EQ(d.dialogs.runs.size(), 1u);
    EXPECT_EQ(int32_t(d.Scene().GetBitmapTool()), 0);
    EXPECT_TRUE(d.Scene().methodWnd.RebuildRows);
}

// The save dialog's request, and what a cancel there leaves: nothing written,
// the dialog open with the choices made.
TEST_F(RasterizeDlgTest, ProposesTheObjectsFileNameAndACancelWritesNothing) {
    const struct {
        const char* object;
        const char* documentPath;
        const char* proposed;
    } cases[] = {
        {"Master", "", ""},
        {"Master", "/home/u/docs/flower.qdx", "flower"},
        {"parts!leaf", "/home/u/docs/flower.qdx", "leaf"},
        {"group!", "", ""},
        {"a!b!c.d", "", "c.d"},
        {"\x83\x6C\x83\x52!\x8C\xA2", "", "\x8C\xA2"},  // ネコ!犬
        {"plain", "", "plain"},
    };
    for (const auto& c : cases) {
        RasterizeDialog d;
        d.Add(c.object, "Render(4,4,0,array(Fill(0,0,1,1,0,255))");
        d.dialog.DocumentPath.Assign(c.documentPath);
        bool stayedOpen = false;
        int32_t format = 2;
        d.Rasterize([&](FakeDialog& dlg) {
            ASSERT_TRUE(ChooseAndPress(dlg, c.object, format, true));
            stayedOpen = !dlg.ended;
        });
        EXPECT_TRUE(stayedOpen) << c.object;
        ASSERT_EQ(d.files.requests.size(), 1u) << c.object;  // the mask is never asked for
        const Files::Request& r = d.files.requests[0];
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.initialName, c.proposed) << c.object;
        EXPECT_EQ(r.extension, "jpg");
        EXPECT_EQ(Utf8(r.filter), "JPEG イメージ(*.jpg)|*.jpg;*.jpeg|全てのファイル(*.*)|*.*||");
        EXPECT_EQ(Utf8(r.title), "画像の保存先の選択");
        EXPECT_EQ(r.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
        EXPECT_EQ(d.dialogs.runs.back().controls.at(kFormats).selection, format);
        EXPECT_TRUE(d.dialogs.runs.back().controls.at(kMaskBox).checked);
        EXPECT_EQ(d.cursor.shows, 0);
    }
}

TEST_F(RasterizeDlgTest, AnObjectThatCannotBeDrawnIsReportedWithTheRenderersReasonAndNothingIsWritten) {
    // A renderer that leaves its reason, with or without a false result.
    struct Refusing final : IObjectRenderer {
        bool result = false;
        bool Render(QDXObject&, bool, CStr_base<64>* errorText) override {
            if (errorText != nullptr) errorText->Append("factor 3: no such object \"gone\"");
            return result;
        }
    };
    for (const bool renderResult : {false, true}) {
        Boxes boxes;
        RasterizeDialog d;
        d.Add("v", "Render(4,4,0,array(Fill(0,0,1,1,0,255))");
        Refusing refusing;
        refusing.result = renderResult;
        d.Doc().SetObjectRenderer(&refusing);
        bool stayedOpen = false;
        d.Rasterize([&](FakeDialog& dlg) {
            ASSERT_TRUE(ChooseAndPress(dlg, "v", 0, false));
            stayedOpen = !dlg.ended;
        });
        d.Doc().SetObjectRenderer(nullptr);
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(d.files.requests.empty());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0],
                  "指定されたオブジェクトは以下の理由により描画できませんでした。\n"
                  "描画できるように修正してから再試行してください。\n\n"
                  "factor 3: no such object \"gone\"");
    }

    // The document's own renderer: a link to a file that is not there.
    Boxes boxes;
    RasterizeDialog d;
    d.Add("pic", ("LinkPath(\"" + Path("missing.png") + "\")").c_str());
    d.Rasterize([](FakeDialog& dlg) { ASSERT_TRUE(ChooseAndPress(dlg, "pic", 0, false)); });
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The renderer's reason follows the two fixed lines and the blank one.
    const std::string& text = boxes.shown[0];
    const std::string fixed = "指定されたオブジェクトは以下の理由により描画できませんでした。\n"
                              "描画できるように修正してから再試行してください。\n\n";
    ASSERT_EQ(text.substr(0, fixed.size()), fixed);
    EXPECT_NE(text.find("missing.png", fixed.size()), std::string::npos) << text;
    EXPECT_TRUE(d.files.requests.empty());
    EXPECT_FALSE(testsupport::Exists(Path("missing.png")));
}

// Every format of the list, written from the same bitmap: the file is what
// the format says (the system's own tools, where installed, read it), and the
// lossless formats give the pixels back.
TEST_F(RasterizeDlgTest, EveryFormatWritesItsKindOfFile) {
    constexpr int32_t kW = 24, kH = 10;
    const std::vector<uint32_t> pixels = Pattern(kW, kH);
    const struct {
        int32_t format;
        const char* file;
        const char* extension;
        const char* check;  // a tool and its arguments before the file, or null
        bool exact;         // loads back as the same pixels
    } cases[] = {
        {0, "a.png", "png", "pngcheck -q", true},
        {1, "a.bmp", "bmp", "identify", true},
        {2, "a.jpg", "jpg", "djpeg -outfile /dev/null", false},
        {3, "a.rcg", "rcg", nullptr, true},
        {4, "lossless.webp", "webp", "dwebp -quiet -o /dev/null", true},
        {5, "q100.webp", "webp", "dwebp -quiet -o /dev/null", false},
        {6, "q75.webp", "webp", "dwebp -quiet -o /dev/null", false},
        {7, "q40.webp", "webp", "dwebp -quiet -o /dev/null", false},
        {8, "q0.webp", "webp", "dwebp -quiet -o /dev/null", false},
    };
    for (const auto& c : cases) {
        Boxes boxes;
        RasterizeDialog d;
        d.Bitmap("img", kW, kH, pixels);
        d.Add("vec", "Render(4,4,0,array(Fill(0,0,1,1,0,255))");
        d.Scene().drawWnd.repredictRequest = 0;
        const std::string path = Path(c.file);
        d.files.answers = {path};
        d.Rasterize([&](FakeDialog& dlg) { ASSERT_TRUE(ChooseAndPress(dlg, "img", c.format, false)); });
        EXPECT_EQ(d.dialogs.runs.back().result, IDOK) << c.file;
        EXPECT_TRUE(boxes.shown.empty()) << c.file;
        ASSERT_EQ(d.files.requests.size(), 1u);
        EXPECT_EQ(d.files.requests[0].extension, c.extension);
        EXPECT_EQ(d.cursor.shows, 1);
        EXPECT_EQ(d.cursor.depth, 0);
        EXPECT_EQ(d.Scene().drawWnd.repredictRequest, 1);
        EXPECT_EQ(d.Find("vec")->RenderState, QDXObject::kNotDrawn);
        ASSERT_TRUE(testsupport::Exists(path)) << c.file;

        if (c.check != nullptr) {
            const std::string tool = std::string(c.check).substr(0, std::string(c.check).find(' '));
            if (HasTool(tool.c_str())) {
                int status = 0;
                RunTool(std::string(c.check) + " '" + path + "'", status);
                EXPECT_EQ(status, 0) << tool << " refuses " << c.file;
            }
        }
        if (c.format != 3 && HasTool("identify")) {
            int status = 0;
            EXPECT_EQ(RunTool("identify -format '%w %h' '" + path + "'", status), "24 10") << c.file;
        }
        CSprite back;
        ASSERT_TRUE(LoadImageFile(path.c_str(), back)) << c.file;
        ASSERT_EQ(back.GetWidth(), kW);
        ASSERT_EQ(back.GetHeight(), kH);
        if (c.exact) {
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x)
                    ASSERT_EQ(*back.PixelAt(x, y), pixels[size_t(y * kW + x)]) << c.file << " " << x << "," << y;
        }
    }
    // RCG: the container's own header, one record.
    const std::string rcg = testsupport::ReadText(Path("a.rcg"));
    ASSERT_GE(rcg.size(), 9u);
    EXPECT_EQ(rcg.substr(0, 4), "RCG2");
    EXPECT_EQ(rcg.substr(5, 4), std::string("\x01\x00\x00\x00", 4));

    // The WebP settings: lossless is a VP8L image, the others lossy VP8 ones,
    // smaller as the quality falls.
    if (HasTool("webpinfo")) {
        int status = 0;
        EXPECT_NE(RunTool("webpinfo '" + Path("lossless.webp") + "'", status).find("Chunk VP8L"), std::string::npos);
        for (const char* lossy : {"q100.webp", "q0.webp"}) {
            const std::string info = RunTool("webpinfo '" + Path(lossy) + "'", status);
            EXPECT_NE(info.find("Chunk VP8 "), std::string::npos) << lossy << info;
            EXPECT_EQ(info.find("Chunk VP8L"), std::string::npos) << lossy << info;
        }
    }
    EXPECT_EQ(testsupport::ReadText(Path("lossless.webp")).substr(12, 4), "VP8L");
    const size_t q100 = testsupport::ReadText(Path("q100.webp")).size();
    const size_t q75 = testsupport::ReadText(Path("q75.webp")).size();
    const size_t q40 = testsupport::ReadText(Path("q40.webp")).size();
    const size_t q0 = testsupport::ReadText(Path("q0.webp")).size();
    EXPECT_GT(q100, q75);
    EXPECT_GT(q75, q40);
    EXPECT_GT(q40, q0);
}

// Both save dialogs start in the document's folder; for a document never
// saved, the first in the home folder and the mask's where the image just went.
TEST_F(RasterizeDlgTest, TheSaveDialogsStartInTheDocumentsFolderElseWhereTheLastFileWent) {
    Boxes boxes;
    std::filesystem::create_directories(Path("out"));
    const char* home = std::getenv("HOME");
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "never saved");
        RasterizeDialog d;
        d.Bitmap("img", 1, 1, {0xFF000000u});
        d.dialog.DocumentPath.Assign(saved ? Path("doc.qdx").c_str() : "");
        d.files.answers = {Path("out/img.png"), Path("out/mask.bmp")};
        d.Rasterize([](FakeDialog& dlg) { ASSERT_TRUE(ChooseAndPress(dlg, "img", 0, true)); });
        EXPECT_TRUE(boxes.shown.empty());
        ASSERT_EQ(d.files.requests.size(), 2u);
        EXPECT_EQ(d.files.requests[0].initialFolder, saved ? m_folder : std::string(home != nullptr ? home : ""));
        EXPECT_EQ(d.files.requests[1].initialFolder, saved ? m_folder : Path("out"));
    }
}

// The mask: every pixel's alpha in all four bytes of a 32-bit bottom-up BMP.
TEST_F(RasterizeDlgTest, TheAlphaMaskHoldsEachPixelsAlphaInAllFourBytes) {
    Boxes boxes;
    RasterizeDialog d;
    // Top row: alpha 0x80 red, transparent; bottom row: opaque blue, alpha 1.
    d.Bitmap("img", 2, 2, {0x80FF0000u, 0x00000000u, 0xFF0000FFu, 0x01FFFFFFu});
    d.files.answers = {Path("img.png"), Path("mask.bmp")};
    d.Rasterize([](FakeDialog& dlg) { ASSERT_TRUE(ChooseAndPress(dlg, "img", 0, true)); });
    EXPECT_EQ(d.dialogs.runs.back().result, IDOK);
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_EQ(d.files.requests.size(), 2u);
    const Files::Request& r = d.files.requests[1];
    EXPECT_EQ(r.extension, "bmp");
    EXPECT_EQ(r.initialName, "");
    EXPECT_EQ(Utf8(r.filter), "Bitmap イメージ(*.bmp)|*.bmp|全てのファイル(*.*)|*.*||");
    EXPECT_EQ(Utf8(r.title), "アルファマスクの保存先の選択");
    EXPECT_EQ(r.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    EXPECT_TRUE(testsupport::Exists(Path("img.png")));

    const std::string bmp = testsupport::ReadText(Path("mask.bmp"));
    ASSERT_EQ(bmp.size(), 54u + 16u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(uint8_t(bmp[28]), 32);  // bits per pixel
    // Bottom-up: the file's first row is the image's last.
    EXPECT_EQ(bmp.substr(54), std::string("\xFF\xFF\xFF\xFF\x01\x01\x01\x01\x80\x80\x80\x80\x00\x00\x00\x00", 16));
    // The image's own pixels are untouched by the mask.
    EXPECT_EQ(*d.Find("img")->Canvas.PixelAt(0, 0), 0x80FF0000u);
}

// Names typed without an extension get their format's: the image's and the
// mask's files are where the user looks for them.
TEST_F(RasterizeDlgTest, NamesTypedWithoutExtensionGetTheirFormatsOne) {
    Boxes boxes;
    RasterizeDialog d;
    d.Bitmap("img", 2, 2, {0x80FF0000u, 0x00000000u, 0xFF0000FFu, 0x01FFFFFFu});
    d.files.answers = {Path("photo"), Path("mask")};
    d.Rasterize([](FakeDialog& dlg) { ASSERT_TRUE(ChooseAndPress(dlg, "img", 2, true)); });
    EXPECT_EQ(d.dialogs.runs.back().result, IDOK);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(testsupport::Exists(Path("photo.jpg")));
    EXPECT_TRUE(testsupport::Exists(Path("mask.bmp")));
    EXPECT_FALSE(testsupport::Exists(Path("photo")));
    EXPECT_FALSE(testsupport::Exists(Path("mask")));
}

TEST_F(RasterizeDlgTest, TheAlphaMaskKeepsToTheSpriteSizeLimits) {
    const struct {
        int32_t w, h;
        bool made;
    } cases[] = {{20000, 300, false}, {20000, 200, true}, {16383, 1, true}};
    for (const auto& c : cases) {
        Boxes boxes;
        RasterizeDialog d;
        d.Bitmap("wide", c.w, c.h, {});
        d.files.answers = {Path("wide.bmp"), Path("mask.bmp")};
        bool stayedOpen = false;
        d.Rasterize([&](FakeDialog& dlg) {
            ASSERT_TRUE(ChooseAndPress(dlg, "wide", 1, true));
            stayedOpen = !dlg.ended;
        });
        EXPECT_EQ(stayedOpen, !c.made) << c.w << " x " << c.h;
        // The image is written either way.
        EXPECT_EQ(testsupport::ReadText(Path("wide.bmp")).size(), 54u + size_t(c.w) * size_t(c.h) * 4u);
        EXPECT_EQ(testsupport::Exists(Path("mask.bmp")), c.made);
        if (c.made) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            EXPECT_EQ(boxes.shown, std::vector<std::string>{"メモリが足りないため保存できません"});
        }
        EXPECT_EQ(d.cursor.depth, 0);
        std::remove(Path("wide.bmp").c_str());
        std::remove(Path("mask.bmp").c_str());
    }
}

// Cancelling the mask's file dialog keeps the image written and the dialog
// open; pressing OK again and finishing both closes it.
TEST_F(RasterizeDlgTest, ACancelledMaskLeavesTheImageAndTheDialogOpen) {
    Boxes boxes;
    RasterizeDialog d;
    d.Bitmap("img", 3, 2, Pattern(3, 2));
    d.files.answers = {Path("first.png"), std::nullopt, Path("second.png"), Path("mask.bmp")};
    bool openAfterFirst = false;
    d.Rasterize([&](FakeDialog& dlg) {
        ASSERT_TRUE(ChooseAndPress(dlg, "img", 0, true));
        openAfterFirst = !dlg.ended;
        dlg.Press(IDOK);  // the same choices again
    });
    EXPECT_TRUE(openAfterFirst);
    EXPECT_EQ(d.dialogs.runs.back().result, IDOK);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(testsupport::Exists(Path("first.png")));
    EXPECT_TRUE(testsupport::Exists(Path("second.png")));
    EXPECT_TRUE(testsupport::Exists(Path("mask.bmp")));
    EXPECT_EQ(d.cursor.depth, 0);
}

// A writer that fails shows its format's message; the dialog stays open, and
// OK with a good place then succeeds. The mask's own failure is the BMP one.
TEST_F(RasterizeDlgTest, AFailingWriterShowsItsFormatsMessageAndTheDialogStaysOpen) {
    const char* const messages[] = {
        "PNG画像の保存に失敗しました。", "BMP画像の保存に失敗しました。",  "JPEG画像の保存に失敗しました。",
        "RCG画像の保存に失敗しました。", "WebP画像の保存に失敗しました。", "WebP画像の保存に失敗しました。",
        "WebP画像の保存に失敗しました。", "WebP画像の保存に失敗しました。", "WebP画像の保存に失敗しました。",
    };
    const std::string nowhere = Path("no-such-folder/out.img");
    for (int32_t format = 0; format < 9; ++format) {
        Boxes boxes;
        RasterizeDialog d;
        d.Bitmap("img", 3, 2, Pattern(3, 2));
        d.Add("vec", "Render(4,4,0,array(Fill(0,0,1,1,0,255))");
        const std::string good = Path("good" + std::to_string(format) + ".out");
        d.files.answers = {nowhere, good};
        bool openAfterFailure = false;
        d.Rasterize([&](FakeDialog& dlg) {
            ASSERT_TRUE(ChooseAndPress(dlg, "img", format, false));
            openAfterFailure = !dlg.ended;
            dlg.Press(IDOK);
        });
        EXPECT_TRUE(openAfterFailure) << format;
        EXPECT_EQ(boxes.shown, std::vector<std::string>{messages[format]}) << format;
        EXPECT_EQ(d.dialogs.runs.back().result, IDOK) << format;
        EXPECT_TRUE(testsupport::Exists(good)) << format;
        EXPECT_EQ(d.cursor.depth, 0);
    }

    Boxes boxes;
    RasterizeDialog d;
    d.Bitmap("img", 3, 2, Pattern(3, 2));
    d.files.answers = {Path("img.png"), nowhere};
    bool stayedOpen = false;
    d.Rasterize([&](FakeDialog& dlg) {
        ASSERT_TRUE(ChooseAndPress(dlg, "img", 0, true));
        stayedOpen = !dlg.ended;
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"BMP画像の保存に失敗しました。"});
    EXPECT_TRUE(testsupport::Exists(Path("img.png")));
}

// A file name with a character code page 932 lacks reaches the program with
// that character escaped; the export writes the file of that very name.
TEST_F(RasterizeDlgTest, ANameWithoutACodePage932FormIsWrittenUnderItsOwnName) {
    for (const int32_t format : {0, 1, 4}) {
        Boxes boxes;
        RasterizeDialog d;
        d.Bitmap("img", 3, 2, Pattern(3, 2));
        d.files.notRepresentable = true;
        d.files.answers = {Path("smile%u[1F600]") + ".img", Path("mask%u[1F600]")};
        d.Rasterize([&](FakeDialog& dlg) { ASSERT_TRUE(ChooseAndPress(dlg, "img", format, true)); });
        EXPECT_EQ(d.dialogs.runs.back().result, IDOK) << format;
        EXPECT_TRUE(boxes.shown.empty()) << format;
        EXPECT_TRUE(testsupport::Exists(Path("smile\xF0\x9F\x98\x80.img"))) << format;
        // Typed without an extension: the mask's format gives it one.
        EXPECT_TRUE(testsupport::Exists(Path("mask\xF0\x9F\x98\x80.bmp"))) << format;
        EXPECT_FALSE(testsupport::Exists(Path("smile%u[1F600].img"))) << format;
    }
}

// What is written is what the renderer drew: a recipe of shapes and
// gradients, and the copied image of the bitmap tools.
TEST_F(RasterizeDlgTest, APngExportIsTheRenderedCanvasPixelForPixel) {
    Boxes boxes;
    RasterizeDialog d;
    d.Add("art",
          "Render(48,32,0,array(GradationH(0,0,48,32,80ff0000,ff00ff40),Circle(384,256,200,3366cc,200),"
          "Line(0,0,760,500,40,cc2222,255)))");
    d.Scene().CopyBuffer.Release();
    ASSERT_TRUE(d.Scene().CopyBuffer.Create(5, 3, false));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) *d.Scene().CopyBuffer.PixelAt(x, y) = 0x20000000u * uint32_t(y + 1) + uint32_t(x * 40);
    // Made as the editor makes it when it is entered.
    ASSERT_TRUE(d.Doc().CreateBuiltInObject(SC_Main::kCopiedImageName, &SC_Main::RenderCopiedImageObject, &d.Scene()));

    for (const char* name : {"art", SC_Main::kCopiedImageName}) {
        const std::string path = Path("out.png");
        d.files.answers = {path};
        d.Rasterize([&](FakeDialog& dlg) { ASSERT_TRUE(ChooseAndPress(dlg, name, 0, false)); });
        ASSERT_EQ(d.dialogs.runs.back().result, IDOK) << Utf8(name);
        EXPECT_TRUE(boxes.shown.empty());

        CSprite* canvas = nullptr;
        CStr_base<64> error;
        ASSERT_TRUE(d.Doc().RenderObject(name, &canvas, false, &error));
        CSprite back;
        ASSERT_TRUE(LoadImageFile(path.c_str(), back));
        ASSERT_EQ(back.GetWidth(), canvas->GetWidth());
        ASSERT_EQ(back.GetHeight(), canvas->GetHeight());
        int32_t differing = 0, translucent = 0;
        for (int32_t y = 0; y < back.GetHeight(); ++y) {
            for (int32_t x = 0; x < back.GetWidth(); ++x) {
                differing += *back.PixelAt(x, y) != *canvas->PixelAt(x, y);
                translucent += (*canvas->PixelAt(x, y) >> 24) != 0xFF;
            }
        }
        EXPECT_EQ(differing, 0) << Utf8(name);
        EXPECT_GT(translucent, 0) << Utf8(name);  // the alpha channel is part of the comparison
    }
}

}  // namespace
}  // namespace rasterize_dlg_test
