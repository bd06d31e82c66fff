/*
 * Checks the main menu table against its expected texts and its built shape. Each Popup and Item
 * row of MainMenuTable is paired in order with kTexts, whose UTF-8 texts are converted to code
 * page 932, so the table's stored bytes must match them exactly; non-zero ids must also be unique.
 * BuildMenu then fills a FakeMenuBar, and the test checks popup lengths, separator places and the
 * positions through which commands reach items. BuildMenu must refuse tables whose Popup and End
 * rows do not pair up.
 */
#include "app/dialog/MenuTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editor/EditorCommands.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"
#include "tests/support/FakeDesktop.h"

namespace {

using testsupport::FakeMenuBar;

// UTF-8 -> code page 932 through the system's converter: the table's byte
// escapes are checked against the texts as a reader writes them.
std::string Cp932(const char* utf8) {
    // Utf8ToUtf16 needs the byte count, which char_traits gives without the terminator.
    std::u16string wide;
    EXPECT_TRUE(platform::Utf8ToUtf16(utf8, std::char_traits<char>::length(utf8), wide));
    // The buffer is sized to the converter's upper bound for this many UTF-16 units, then cut to
    // the real length.
    std::string out(platform::Utf16ToCp932MaxBytes(wide.size()), '\0');
    bool lossy = false;
    // lossy is set when a character has no code page 932 form; such a text could not match the
    // table byte for byte, so it fails here with its source named.
    const ptrdiff_t n = platform::Utf16ToCp932(wide.data(), wide.size(), out.data(), out.size(), &lossy);
    EXPECT_FALSE(lossy) << utf8;
    // A negative count is taken as failure and yields an empty string, which then mismatches the
    // table row.
    out.resize(n < 0 ? 0 : size_t(n));
    return out;
}

// EXPECT rather than ASSERT, so a failed build still returns the partial bar, and the callers'
// size assertions stop the test.
FakeMenuBar BuiltMenu() {
    FakeMenuBar bar;
    EXPECT_TRUE(BuildMenu(bar, MainMenuTable()));
    return bar;
}

// Every popup and item text, in reading order, with the item's id (0 for a
// popup), as the menu resource lists them.
struct Text {
    // 0 marks a popup; the uniqueness check skips it, since every popup shares it.
    uint32_t id;
    const char* utf8;
};
// The first test pairs rows by index, so a menu item added to the table needs its row here at the
// same place; separator and End rows have no entry.
const Text kTexts[] = {
        {0, "ファイル(&F)"},
        {32778, "新規作成(&N)"},
        {32779, "開く(&O)..."},
        {32780, "名前を付けて保存(&A)..."},
        {32781, "上書き保存(&S)"},
        {32782, "ラスタライズ(画像として保存)(&R)..."},
        {32783, "Outlinecrafterの終了(&W)\tAlt+F4"},
        {0, "編集(&E)"},
        {32794, "元に戻す(&U)\tCtrl+Z"},
        {32795, "やり直し(&R)\tCtrl+Y"},
        {32812, "座標/範囲ドラッグでマウスを1/4の感度で処理(&S)\tE(ベクタ編集時)"},
        {32814, "座標/範囲ドラッグでマウスを1/8の感度で処理(&E)\tR(ベクタ編集時)"},
        {32846, "変更時に仮描画で操作速度を維持する(&T)\tT(ベクタ編集時)"},
        {32885, "本描画を品質重視(高品質/高負荷)で行う(&H)"},
        {32867, "全オブジェクト/リンクを最新の状態に更新(&F)"},
        {32879, "画像リンク/別QDX内オブジェクトの一斉追加(&A)..."},
        {0, "表示(&V)"},
        {32796, "座標ガイドの表示(&P)\tJ"},
        {32797, "軌跡枠の表示(&F)\tK"},
        {32802, "トレース画像を上に表示(&T)\tL"},
        {32891, "アニメーションプレビューの表示(&A)\tQ"},
        {32892, "アニメーションプレビューの設定(&N)...\tCtrl+Q"},
        {32893, "グリッドの表示(&G)\t;"},
        {32894, "グリッドの設定(&R)...\tCtrl+;"},
        {32798, "予測軌跡枠1の表示(&1)\tI"},
        {32799, "予測軌跡枠2の表示(&2)\tO"},
        {32800, "予測軌跡枠3の表示(&3)\tP"},
        {0, "ベクトル予測(&P)"},
        {32786, "予測モデルの追加(&A)"},
        {32810, "予測モデルリストの変更(&C)"},
        {32806, "予測モデル1の適用(&1)\t1(ベクタ編集時)"},
        {32807, "予測モデル2の適用(&2)\t2(ベクタ編集時)"},
        {32808, "予測モデル3の適用(&3)\t3(ベクタ編集時)"},
        {0, "ヘルプ(&H)"},
        {32784, "Outlinecrafterのバージョン情報(&A)..."},
        {0, "キーボードショートカットの一覧(&K)"},
        {32827, "Outlinecrafterの終了\tAlt+F4"},
        {32834, "元に戻す\tCtrl+Z"},
        {32835, "やり直し\tCtrl+Y"},
        {32816, "座標/範囲ドラッグでマウスを1/4の感度で処理するON/OFF\tE(ベクタ編集時)"},
        {32817, "座標/範囲ドラッグでマウスを1/8の感度で処理するON/OFF\tR(ベクタ編集時)"},
        {32847, "変更時に仮描画で操作速度を維持する\tT(ベクタ編集時)"},
        {32862, "座標ガイドの表示ON/OFF\tJ"},
        {32819, "ベクトル軌跡の表示ON/OFF\tK"},
        {32820, "トレース画像を上に表示ON/OFF\tL"},
        {32869, "アニメーションプレビューの表示/非表示\tQ"},
        {32870, "アニメーションプレビューの設定\tCtrl+Q"},
        {32888, "グリッドの表示/非表示\t;"},
        {32890, "グリッドの設定\tCtrl+;"},
        {32863, "予測軌跡枠1の表示ON/OFF\tI"},
        {32822, "予測軌跡枠2の表示ON/OFF\tO"},
        {32823, "予測軌跡枠3の表示ON/OFF\tP"},
        {32824, "予測モデル1の適用\t1(ベクタ編集時)"},
        {32861, "予測モデル2の適用\t2(ベクタ編集時)"},
        {32826, "予測モデル3の適用\t3(ベクタ編集時)"},
        {32851, "フルスクリーン切り替え\tAlt+Enter"},
        {0, "キーボード/マウス専用コマンドの一覧(&C)"},
        {32856, "★描画領域の操作："},
        {32829, "赤座標のマウス選択\tA+Mouse L"},
        {32830, "青座標のマウス選択\tS+Mouse L"},
        {32831, "緑座標のマウス選択\tD+Mouse L"},
        {32832, "紫座標のマウス選択\tF+Mouse L"},
        {32833, "水座標のマウス選択\tG+Mouse L"},
        {32848, "二点間距離計の表示/非表示\tH"},
        {32849, "二点間距離計の基準指定\tH+Mouse L"},
        {32872, "カット範囲選択(ビットマップ編集時のみ)\tShift+Mouse L"},
        {32871, "範囲選択(コピー/コピー&&ペースト)\tCtrl+Mouse L"},
        {32880, "全範囲選択(カット/ビットマップ編集時のみ)\tCtrl+Shift+A"},
        {32881, "全範囲選択(コピー/コピー&&ペースト)\tCtrl+A"},
        {32865, "指定ピクセルの色と構成リストを表示\tMouse R"},
        {32857, "★ファクター選択リスト表示中の操作："},
        {32836, "カーソル位置のファクターの可視状態切り替え\tV"},
        {32853, "ファクターの複数選択\tCtrl+Mouse L"},
        {32854, "選択中のファクターをコピー\tCtrl+C"},
        {32864, "選択中のファクターを切り取り\tCtrl+X"},
        {32855, "カーソル位置にファクターを挿入貼り付け\tCtrl+V"},
        {32868, "リストの最後にファクターを貼り付け\tCtrl+Shift+V"},
        {32858, "★ベクタ描画ファクター編集中の操作："},
        {32837, "始点を近傍の頂点に合わせる\tB"},
        {32838, "終点を近傍の頂点に合わせる\tN"},
        {32839, "線分を近傍の線分に合わせる\tM"},
        {32840, "前の線分を選択\t<"},
        {32841, "次の線分を選択\t>"},
        {32842, "線分の可視状態切り替え\t/"},
        {32844, "線分を挿入\tSpace"},
        {32859, "★オブジェクト描画ファクター編集中の操作："},
        {32850, "範囲を全域に設定\tM"},
        {32852, "大きさを描画するオブジェクトに合わせる\tN"},
        {32877, "読み取り元の大きさを読み取り元全域に設定\tB"},
        {32876, "描画元をグリッド選択する\tZ"},
        {32882, "★ベクタオブジェクト編集中の操作："},
        {32883, "オブジェクト倍率の設定\tCtrl+F"},
        {32873, "★ビットマップ編集中の操作："},
        {32896, "描画モードの切替え\t1/2/3"},
        {32875, "ペン色の切替え\tA/S/D/F/G/Z/X/C/V/B"},
        {32897, "ペン色スロットの切替え\tE/R"},
        {32874, "ビットマップの貼り付け\tCtrl+V"},
        {32895, "OSクリップボードからビットマップを貼り付け\tCtrl+Shift+V"},
        {32898, "指定ピクセルのクリア\t(Delete or T)+Mouse L"},
};

// Only Popup and Item rows are collected, and the count is asserted first so the index loop never
// reads past kTexts.
TEST(MenuTableTest, TextsAndIdsAreTheMenuResourcesInOrder) {
    std::vector<std::pair<uint32_t, std::string>> rows;
    for (const MenuEntry& e : MainMenuTable())
        if (e.row == MenuRow::Popup || e.row == MenuRow::Item) rows.emplace_back(e.id, e.text);
    ASSERT_EQ(rows.size(), std::size(kTexts));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, kTexts[i].id) << kTexts[i].utf8;
        // The comparison is on bytes, so the table must hold the code page 932 encoding, not
        // UTF-8.
        EXPECT_EQ(rows[i].second, Cp932(kTexts[i].utf8)) << kTexts[i].utf8;
    }
    // Command ids are unique.
    std::set<uint32_t> ids;
    for (const auto& row : rows) {
        if (row.first != 0) {
            // insert reports false for a repeated id, and the message names it.
            EXPECT_TRUE(ids.insert(row.first).second) << row.first;
        }
    }
}

// Lengths count every child, separators and nested popups included: File holds six items and two
// separators, giving 8; Prediction holds five items and one separator, giving 6.
TEST(MenuTableTest, PositionsCountSeparatorsAndNestedPopups) {
    FakeMenuBar bar = BuiltMenu();
    ASSERT_EQ(bar.bar.size(), 5u);
    const std::vector<size_t> lengths = {8, 11, 12, 6, 4};
    for (size_t p = 0; p < 5; ++p) EXPECT_EQ(bar.bar[p].children.size(), lengths[p]) << p;

    // The items that commands address by position, and the ids found there.
    const struct {
        uint32_t popup, position, id;
    } cases[] = {
        {editor_cmd::kMenuFile, 7, editor_cmd::kAppExit},
        {editor_cmd::kMenuEdit, editor_cmd::kUndoPosition, editor_cmd::kUndo},
        {editor_cmd::kMenuEdit, editor_cmd::kRedoPosition, editor_cmd::kRedo},
        {editor_cmd::kMenuEdit, editor_cmd::kQuarterSensitivityPosition, editor_cmd::kToggleQuarterSensitivity},
        {editor_cmd::kMenuEdit, editor_cmd::kEighthSensitivityPosition, editor_cmd::kToggleEighthSensitivity},
        {editor_cmd::kMenuEdit, editor_cmd::kFastDrawPosition, editor_cmd::kToggleFastDraw},
        {editor_cmd::kMenuEdit, editor_cmd::kHighQualityPosition, editor_cmd::kToggleHighQuality},
        {editor_cmd::kMenuEdit, 10, editor_cmd::kBulkAddLinks},
        {editor_cmd::kMenuView, editor_cmd::kGuidePosition, editor_cmd::kToggleGuide},
        {editor_cmd::kMenuView, editor_cmd::kTrackFramePosition, editor_cmd::kToggleTrackFrame},
        {editor_cmd::kMenuView, editor_cmd::kTraceOnTopPosition, editor_cmd::kToggleTraceOnTop},
        {editor_cmd::kMenuView, editor_cmd::kPredictFrame1Position, editor_cmd::kTogglePredictFrame1},
        {editor_cmd::kMenuView, editor_cmd::kPredictFrame2Position, editor_cmd::kTogglePredictFrame2},
        {editor_cmd::kMenuView, editor_cmd::kPredictFrame3Position, editor_cmd::kTogglePredictFrame3},
        {editor_cmd::kMenuPrediction, 5, editor_cmd::kApplyPrediction3},
        {editor_cmd::kMenuHelp, 0, editor_cmd::kAppAbout},
    };
    // Positions are traced through those children: in File, new, open, save as and save take 0 to
    // 3, a separator 4, rasterize 5, a separator 6, so exit sits at 7; in Edit, refresh at 8 and a
    // separator at 9 put the bulk add at 10.
    for (const auto& c : cases) {
        const FakeMenuBar::Item& item = bar.bar[c.popup].children.at(c.position);
        EXPECT_FALSE(item.separator || item.popup) << c.popup << "/" << c.position;
        EXPECT_EQ(item.id, c.id) << c.popup << "/" << c.position;
        // CheckItem must succeed at each position, so a command checking its item by these
        // positions reaches a real item.
        EXPECT_TRUE(bar.CheckItem(c.popup, c.position, true));
    }
    // The separators and the help popups' places.
    for (auto [popup, position] : {std::pair{0u, 4u}, {0u, 6u}, {1u, 2u}, {1u, 7u}, {1u, 9u}, {2u, 3u}, {2u, 8u},
                                   {3u, 2u}, {4u, 1u}})
        EXPECT_TRUE(bar.bar[popup].children[position].separator) << popup << "/" << position;
    // Help holds about at 0 and a separator at 1, then the two nested reference popups; their
    // counts are of all children, so they include any separators among the listed items.
    EXPECT_TRUE(bar.bar[4].children[2].popup);
    EXPECT_TRUE(bar.bar[4].children[3].popup);
    EXPECT_EQ(bar.bar[4].children[2].children.size(), 24u);
    EXPECT_EQ(bar.bar[4].children[3].children.size(), 47u);
    // Full screen is the one reference item with a handler.
    EXPECT_EQ(bar.bar[4].children[2].children.back().id, editor_cmd::kFullScreen);
}

// Three malformed tables: a popup never closed, an End with no open popup, and an item outside any
// popup; each must make BuildMenu return false.
TEST(MenuTableTest, UnpairedPopupsAreRefused) {
    const MenuEntry open[] = {{MenuRow::Popup, 0, "a"}, {MenuRow::Item, 1, "x"}};
    const MenuEntry extraEnd[] = {{MenuRow::Popup, 0, "a"}, {MenuRow::End, 0, ""}, {MenuRow::End, 0, ""}};
    const MenuEntry outside[] = {{MenuRow::Item, 1, "x"}};
    for (std::span<const MenuEntry> rows : {std::span<const MenuEntry>(open), std::span<const MenuEntry>(extraEnd),
                                            std::span<const MenuEntry>(outside)}) {
        // A fresh bar for each table, so nothing left from one build affects the next.
        FakeMenuBar bar;
        EXPECT_FALSE(BuildMenu(bar, rows));
    }
}

}  // namespace
