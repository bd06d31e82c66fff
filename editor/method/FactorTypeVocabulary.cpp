// The factor-type vocabulary: the names table, the categories, the type and
// option lists, the kind classes behind the row colours, and the category
// rule and type-row builder of the method editor.
#include "editor/method/FactorTypeVocabulary.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/panels/PanelLists.h"
#include "foundation/strings/Str.h"
#include "windows/widgets/ListWindow.h"

namespace {

// ---- display names ----

struct KindName {
    // Numeric factor kind. A uint16_t is wide enough for every kind in the table; the highest is
    // 5007.
    uint16_t kind;
    // Points at a string literal with static lifetime, so callers may keep the pointer that
    // FactorTypeDisplayName returns.
    const char* name;
};

// Every named kind, ascending. The draw-another-object families (200 + 100v +
// 30p + 15c + k) carry the operation's name alone; the shapes 101-112 repeat
// 1-12; 1382 and 1383 share their texts with 823 and 824.
constexpr KindName kKindNames[] = {
    {1, "\x8F\xDA\x8D\xD7\x90\xDD\x92\xE8"},  // 詳細設定
    {2, "\x92\xBC\x90\xFC"},  // 直線
    {3, "\x8B\xC8\x90\xFC"},  // 曲線
    {4, "\x89\x7E\x8C\xCA"},  // 円弧
    {5, "\x89\x7E\x8C\xCA(2)"},  // 円弧(2)
    {6, "\x89\x7E"},  // 円
    {7, "\x91\xC8\x89\x7E"},  // 楕円
    {8, "\x98\x67"},  // 枠
    {9, "\x8E\x6C\x8A\x70\x8C\x60"},  // 四角形
    {10, "\x90\xEE"},  // 扇
    {11, "\x97\xD6\x8A\x73(\x8F\xDA\x8D\xD7\x8E\x77\x92\xE8)"},  // 輪郭(詳細指定)
    {12, "\x97\xD6\x8A\x73(\x8E\x51\x8F\xC6)"},  // 輪郭(参照)
    {101, "\x8F\xDA\x8D\xD7\x90\xDD\x92\xE8"},  // 詳細設定
    {102, "\x92\xBC\x90\xFC"},  // 直線
    {103, "\x8B\xC8\x90\xFC"},  // 曲線
    {104, "\x89\x7E\x8C\xCA"},  // 円弧
    {105, "\x89\x7E\x8C\xCA(2)"},  // 円弧(2)
    {106, "\x89\x7E"},  // 円
    {107, "\x91\xC8\x89\x7E"},  // 楕円
    {108, "\x98\x67"},  // 枠
    {109, "\x8E\x6C\x8A\x70\x8C\x60"},  // 四角形
    {110, "\x90\xEE"},  // 扇
    {111, "\x97\xD6\x8A\x73(\x8F\xDA\x8D\xD7\x8E\x77\x92\xE8)"},  // 輪郭(詳細指定)
    {112, "\x97\xD6\x8A\x73(\x8E\x51\x8F\xC6)"},  // 輪郭(参照)
    {201, "\x83\x52\x83\x73\x81\x5B"},  // コピー
    {202, "Alpha"},  // Alpha
    {203, "Blend"},  // Blend
    {204, "Layer"},  // Layer
    {205, "Back"},  // Back
    {216, "\x83\x52\x83\x73\x81\x5B(\x90\x46\x82\xCC\x82\xDD)"},  // コピー(色のみ)
    {217, "Alpha(\x90\x46\x82\xCC\x82\xDD)"},  // Alpha(色のみ)
    {218, "Blend(\x90\x46\x82\xCC\x82\xDD)"},  // Blend(色のみ)
    {219, "Layer(\x90\x46\x82\xCC\x82\xDD)"},  // Layer(色のみ)
    {220, "Back(\x90\x46\x82\xCC\x82\xDD)"},  // Back(色のみ)
    {231, "\x83\x52\x83\x73\x81\x5B"},  // コピー
    {232, "Alpha"},  // Alpha
    {233, "Blend"},  // Blend
    {234, "Layer"},  // Layer
    {235, "Back"},  // Back
    {246, "\x83\x52\x83\x73\x81\x5B(\x90\x46\x82\xCC\x82\xDD)"},  // コピー(色のみ)
    {247, "Alpha(\x90\x46\x82\xCC\x82\xDD)"},  // Alpha(色のみ)
    {248, "Blend(\x90\x46\x82\xCC\x82\xDD)"},  // Blend(色のみ)
    {249, "Layer(\x90\x46\x82\xCC\x82\xDD)"},  // Layer(色のみ)
    {250, "Back(\x90\x46\x82\xCC\x82\xDD)"},  // Back(色のみ)
    {261, "\x83\x52\x83\x73\x81\x5B"},  // コピー
    {262, "Alpha"},  // Alpha
    {263, "Blend"},  // Blend
    {264, "Layer"},  // Layer
    {265, "Back"},  // Back
    {276, "\x83\x52\x83\x73\x81\x5B(\x90\x46\x82\xCC\x82\xDD)"},  // コピー(色のみ)
    {277, "Alpha(\x90\x46\x82\xCC\x82\xDD)"},  // Alpha(色のみ)
    {278, "Blend(\x90\x46\x82\xCC\x82\xDD)"},  // Blend(色のみ)
    {279, "Layer(\x90\x46\x82\xCC\x82\xDD)"},  // Layer(色のみ)
    {280, "Back(\x90\x46\x82\xCC\x82\xDD)"},  // Back(色のみ)
    {301, "\x83\x52\x83\x73\x81\x5B"},  // コピー
    {302, "Alpha"},  // Alpha
    {303, "Blend"},  // Blend
    {304, "Layer"},  // Layer
    {305, "Back"},  // Back
    {316, "\x83\x52\x83\x73\x81\x5B(\x90\x46\x82\xCC\x82\xDD)"},  // コピー(色のみ)
    {317, "Alpha(\x90\x46\x82\xCC\x82\xDD)"},  // Alpha(色のみ)
    {318, "Blend(\x90\x46\x82\xCC\x82\xDD)"},  // Blend(色のみ)
    {319, "Layer(\x90\x46\x82\xCC\x82\xDD)"},  // Layer(色のみ)
    {320, "Back(\x90\x46\x82\xCC\x82\xDD)"},  // Back(色のみ)
    {331, "\x83\x52\x83\x73\x81\x5B"},  // コピー
    {332, "Alpha"},  // Alpha
    {333, "Blend"},  // Blend
    {334, "Layer"},  // Layer
    {335, "Back"},  // Back
    {346, "\x83\x52\x83\x73\x81\x5B(\x90\x46\x82\xCC\x82\xDD)"},  // コピー(色のみ)
    {347, "Alpha(\x90\x46\x82\xCC\x82\xDD)"},  // Alpha(色のみ)
    {348, "Blend(\x90\x46\x82\xCC\x82\xDD)"},  // Blend(色のみ)
    {349, "Layer(\x90\x46\x82\xCC\x82\xDD)"},  // Layer(色のみ)
    {350, "Back(\x90\x46\x82\xCC\x82\xDD)"},  // Back(色のみ)
    {361, "\x83\x52\x83\x73\x81\x5B"},  // コピー
    {362, "Alpha"},  // Alpha
    {363, "Blend"},  // Blend
    {364, "Layer"},  // Layer
    {365, "Back"},  // Back
    {376, "\x83\x52\x83\x73\x81\x5B(\x90\x46\x82\xCC\x82\xDD)"},  // コピー(色のみ)
    {377, "Alpha(\x90\x46\x82\xCC\x82\xDD)"},  // Alpha(色のみ)
    {378, "Blend(\x90\x46\x82\xCC\x82\xDD)"},  // Blend(色のみ)
    {379, "Layer(\x90\x46\x82\xCC\x82\xDD)"},  // Layer(色のみ)
    {380, "Back(\x90\x46\x82\xCC\x82\xDD)"},  // Back(色のみ)
    {391, "\x90\x46\x8B\xF3\x8A\xD4\x82\xC5\x8D\x87\x90\xAC"},  // 色空間で合成
    {392, "\x90\x46\x88\xE6\x82\xC5\x8D\x87\x90\xAC"},  // 色域で合成
    {393, "\x90\x46\x8B\xF3\x8A\xD4\x8D\x87\x90\xAC(\x90\x46\x82\xCC\x82\xDD)"},  // 色空間合成(色のみ)
    {394, "\x90\x46\x88\xE6\x82\xC5\x8D\x87\x90\xAC(\x90\x46\x82\xCC\x82\xDD)"},  // 色域で合成(色のみ)
    {401, "\x83\x52\x83\x73\x81\x5B"},  // コピー
    {402, "Alpha"},  // Alpha
    {403, "Blend"},  // Blend
    {404, "Layer"},  // Layer
    {405, "Back"},  // Back
    {416, "\x83\x52\x83\x73\x81\x5B(\x90\x46\x82\xCC\x82\xDD)"},  // コピー(色のみ)
    {417, "Alpha(\x90\x46\x82\xCC\x82\xDD)"},  // Alpha(色のみ)
    {418, "Blend(\x90\x46\x82\xCC\x82\xDD)"},  // Blend(色のみ)
    {419, "Layer(\x90\x46\x82\xCC\x82\xDD)"},  // Layer(色のみ)
    {420, "Back(\x90\x46\x82\xCC\x82\xDD)"},  // Back(色のみ)
    {431, "\x83\x52\x83\x73\x81\x5B"},  // コピー
    {432, "Alpha"},  // Alpha
    {433, "Blend"},  // Blend
    {434, "Layer"},  // Layer
    {435, "Back"},  // Back
    {446, "\x83\x52\x83\x73\x81\x5B(\x90\x46\x82\xCC\x82\xDD)"},  // コピー(色のみ)
    {447, "Alpha(\x90\x46\x82\xCC\x82\xDD)"},  // Alpha(色のみ)
    {448, "Blend(\x90\x46\x82\xCC\x82\xDD)"},  // Blend(色のみ)
    {449, "Layer(\x90\x46\x82\xCC\x82\xDD)"},  // Layer(色のみ)
    {450, "Back(\x90\x46\x82\xCC\x82\xDD)"},  // Back(色のみ)
    {461, "\x83\x52\x83\x73\x81\x5B"},  // コピー
    {462, "Alpha"},  // Alpha
    {463, "Blend"},  // Blend
    {464, "Layer"},  // Layer
    {465, "Back"},  // Back
    {476, "\x83\x52\x83\x73\x81\x5B(\x90\x46\x82\xCC\x82\xDD)"},  // コピー(色のみ)
    {477, "Alpha(\x90\x46\x82\xCC\x82\xDD)"},  // Alpha(色のみ)
    {478, "Blend(\x90\x46\x82\xCC\x82\xDD)"},  // Blend(色のみ)
    {479, "Layer(\x90\x46\x82\xCC\x82\xDD)"},  // Layer(色のみ)
    {480, "Back(\x90\x46\x82\xCC\x82\xDD)"},  // Back(色のみ)
    {501, "\x89\xA1\x95\xFB\x8C\xFC"},  // 横方向
    {502, "\x8F\x63\x95\xFB\x8C\xFC"},  // 縦方向
    {503, "\x8F\x63\x89\xA1\x95\xFB\x8C\xFC"},  // 縦横方向
    {504, "\x8D\x87\x90\xAC"},  // 合成
    {505, "\x90\x46\x8B\xF3\x8A\xD4\x89\xA1\x95\xFB\x8C\xFC"},  // 色空間横方向
    {506, "\x90\x46\x8B\xF3\x8A\xD4\x8F\x63\x95\xFB\x8C\xFC"},  // 色空間縦方向
    {507, "\x90\x46\x8B\xF3\x8A\xD4\x8F\x63\x89\xA1\x95\xFB\x8C\xFC"},  // 色空間縦横方向
    {508, "\x89\xA1\x95\xFB\x8C\xFC\x95\xE2\x8A\xD4"},  // 横方向補間
    {509, "\x8F\x63\x95\xFB\x8C\xFC\x95\xE2\x8A\xD4"},  // 縦方向補間
    {510, "\x90\x46\x8B\xF3\x8A\xD4\x89\xA1\x95\xE2\x8A\xD4"},  // 色空間横補間
    {511, "\x90\x46\x8B\xF3\x8A\xD4\x8F\x63\x95\xE2\x8A\xD4"},  // 色空間縦補間
    {601, "\x89\xA1\x95\xFB\x8C\xFC(\x94\x5A\x93\x78\x82\xCC\x82\xDD)"},  // 横方向(濃度のみ)
    {602, "\x8F\x63\x95\xFB\x8C\xFC(\x94\x5A\x93\x78\x82\xCC\x82\xDD)"},  // 縦方向(濃度のみ)
    {603, "\x8F\x63\x89\xA1\x95\xFB\x8C\xFC(\x94\x5A\x93\x78\x82\xCC\x82\xDD)"},  // 縦横方向(濃度のみ)
    {604, "\x8D\x87\x90\xAC(\x94\x5A\x93\x78\x82\xCC\x82\xDD)"},  // 合成(濃度のみ)
    {605, "\x89\xA1\x95\xE2\x8A\xD4(\x94\x5A\x93\x78\x82\xCC\x82\xDD)"},  // 横補間(濃度のみ)
    {606, "\x8F\x63\x95\xE2\x8A\xD4(\x94\x5A\x93\x78\x82\xCC\x82\xDD)"},  // 縦補間(濃度のみ)
    {701, "\x89\xA1\x95\xFB\x8C\xFC(\x90\x46\x82\xCC\x82\xDD)"},  // 横方向(色のみ)
    {702, "\x8F\x63\x95\xFB\x8C\xFC(\x90\x46\x82\xCC\x82\xDD)"},  // 縦方向(色のみ)
    {703, "\x8F\x63\x89\xA1\x95\xFB\x8C\xFC(\x90\x46\x82\xCC\x82\xDD)"},  // 縦横方向(色のみ)
    {704, "\x8D\x87\x90\xAC(\x90\x46\x82\xCC\x82\xDD)"},  // 合成(色のみ)
    {705, "\x90\x46\x8B\xF3\x8A\xD4\x89\xA1(\x90\x46\x82\xCC\x82\xDD)"},  // 色空間横(色のみ)
    {706, "\x90\x46\x8B\xF3\x8A\xD4\x8F\x63(\x90\x46\x82\xCC\x82\xDD)"},  // 色空間縦(色のみ)
    {707, "\x90\x46\x8B\xF3\x8A\xD4\x8F\x63\x89\xA1(\x90\x46\x82\xCC\x82\xDD)"},  // 色空間縦横(色のみ)
    {708, "\x89\xA1\x95\xFB\x8C\xFC\x95\xE2\x8A\xD4(\x90\x46\x82\xCC\x82\xDD)"},  // 横方向補間(色のみ)
    {709, "\x8F\x63\x95\xFB\x8C\xFC\x95\xE2\x8A\xD4(\x90\x46\x82\xCC\x82\xDD)"},  // 縦方向補間(色のみ)
    {710, "\x90\x46\x8B\xF3\x8A\xD4\x89\xA1\x95\xE2\x8A\xD4(\x90\x46\x82\xCC\x82\xDD)"},  // 色空間横補間(色のみ)
    {711, "\x90\x46\x8B\xF3\x8A\xD4\x8F\x63\x95\xE2\x8A\xD4(\x90\x46\x82\xCC\x82\xDD)"},  // 色空間縦補間(色のみ)
    {801, "\x93\x68\x82\xE8\x82\xC2\x82\xD4\x82\xB5"},  // 塗りつぶし
    {802, "\x8E\x77\x92\xE8\x93\xA7\x89\xDF\x93\x78\x82\xF0\x8F\xE3\x8F\x91\x82\xAB"},  // 指定透過度を上書き
    {803, "\x8E\x77\x92\xE8\x90\x46\x82\xF0\x8F\xE3\x8F\x91\x82\xAB"},  // 指定色を上書き
    {804, "\x8E\x77\x92\xE8\x92\x6C\x82\xF0\x8F\xE3\x8F\x91\x82\xAB"},  // 指定値を上書き
    {811, "\x93\x68\x82\xE8\x82\xC2\x82\xD4\x82\xB5(\x90\x46\x82\xCC\x82\xDD)"},  // 塗りつぶし(色のみ)
    {812, "\x8E\x77\x92\xE8\x93\xA7\x89\xDF\x93\x78\x82\xC9\x90\x46\x90\xDD\x92\xE8"},  // 指定透過度に色設定
    {813, "\x8E\x77\x92\xE8\x90\x46\x82\xC9\x90\x46\x90\xDD\x92\xE8"},  // 指定色に色設定
    {814, "\x8E\x77\x92\xE8\x92\x6C\x82\xC9\x90\x46\x90\xDD\x92\xE8"},  // 指定値に色設定
    {821, "\x93\xA7\x89\xDF\x93\x78\x90\xDD\x92\xE8"},  // 透過度設定
    {822, "\x93\xA7\x89\xDF\x93\x78\x92\x75\x8A\xB7"},  // 透過度置換
    {823, "\x8E\x77\x92\xE8\x90\x46\x82\xC9\x93\xA7\x89\xDF\x93\x78\x90\xDD\x92\xE8"},  // 指定色に透過度設定
    {824, "\x8E\x77\x92\xE8\x92\x6C\x82\xC9\x93\xA7\x89\xDF\x93\x78\x90\xDD\x92\xE8"},  // 指定値に透過度設定
    {831, "\x83\x7D\x83\x58\x83\x4E\x88\xCA\x92\x75\x82\xF0\x8F\xE3\x8F\x91\x82\xAB"},  // マスク位置を上書き
    {832, "\x83\x7D\x83\x58\x83\x4E\x88\xCA\x92\x75\x82\xC9\x90\x46\x90\xDD\x92\xE8"},  // マスク位置に色設定
    {833, "\x83\x7D\x83\x58\x83\x4E\x82\xC5\x93\xA7\x89\xDF\x93\x78\x90\xDD\x92\xE8"},  // マスクで透過度設定
    {834, "\x83\x7D\x83\x58\x83\x4E\x82\xC5\x90\x46\x95\xCF\x8A\xB7\x8D\x73\x97\xF1"},  // マスクで色変換行列
    {835, "\x89\xE6\x91\x9C\x8E\x51\x8F\xC6\x82\xC5\x8F\xE3\x8F\x91\x82\xAB"},  // 画像参照で上書き
    {836, "\x89\xE6\x91\x9C\x8E\x51\x8F\xC6\x8F\xE3\x8F\x91(\x90\x46\x82\xCC\x82\xDD)"},  // 画像参照上書(色のみ)
    {837, "\x89\xE6\x91\x9C\x8E\x51\x8F\xC6\x8F\xE3\x8F\x91(\x93\xA7\x89\xDF\x93\x78)"},  // 画像参照上書(透過度)
    {838, "\x89\xE6\x91\x9C\x82\xC5\x88\xEA\x90\xC4\x92\x75\x8A\xB7"},  // 画像で一斉置換
    {839, "\x89\xE6\x91\x9C\x88\xEA\x90\xC4\x92\x75\x8A\xB7(\x90\x46\x82\xCC\x82\xDD)"},  // 画像一斉置換(色のみ)
    {840, "\x89\xE6\x91\x9C\x88\xEA\x90\xC4\x92\x75\x8A\xB7(\x93\xA7\x89\xDF\x93\x78)"},  // 画像一斉置換(透過度)
    {851, "\x8E\x51\x8F\xC6\x82\xC6\x93\xAF\x92\x6C\x82\xF0\x8F\xE3\x8F\x91\x82\xAB"},  // 参照と同値を上書き
    {852, "\x90\x46\x95\xCF\x8A\xB7\x8D\x73\x97\xF1\x82\xCC\x93\x4B\x97\x70"},  // 色変換行列の適用
    {853, "\x97\x76\x91\x66\x82\xC9\x90\x94\x8E\xAE\x93\x4B\x97\x70"},  // 要素に数式適用
    {854, "\x93\xAF\x92\x6C\x94\xCD\x88\xCD\x82\xF0\x8F\xE3\x8F\x91\x82\xAB"},  // 同値範囲を上書き
    {855, "\x93\xAF\x92\x6C\x94\xCD\x88\xCD\x82\xC9\x90\x46\x90\xDD\x92\xE8"},  // 同値範囲に色設定
    {856, "\x8D\xCA\x93\x78\x91\xA6\x92\x6C\x8F\xE6\x8E\x5A"},  // 彩度即値乗算
    {857, "\x96\xBE\x93\x78\x91\xA6\x92\x6C\x8F\xE6\x89\xC1\x8E\x5A"},  // 明度即値乗加算
    {901, "\x8D\x82\x94\x5A\x93\x78\x82\xCC\x82\xDD\x8E\x63\x82\xB7"},  // 高濃度のみ残す
    {902, "\x97\x76\x91\x66\x8E\x77\x92\xE8\x83\x52\x83\x73\x81\x5B"},  // 要素指定コピー
    {903, "\x8D\xCA\x93\x78\x8F\xE6\x8E\x5A"},  // 彩度乗算
    {904, "\x96\xBE\x93\x78\x8F\xE6\x89\xC1\x8E\x5A"},  // 明度乗加算
    {931, "\x90\x46\x91\x8A\x82\xCC\x82\xDD\x8F\xE3\x8F\x91\x82\xAB"},  // 色相のみ上書き
    {932, "\x8D\xCA\x93\x78\x82\xCC\x82\xDD\x8F\xE3\x8F\x91\x82\xAB"},  // 彩度のみ上書き
    {933, "\x90\x46\x8D\xCA\x93\x78\x82\xCC\x82\xDD\x8F\xE3\x8F\x91\x82\xAB"},  // 色彩度のみ上書き
    {934, "\x96\xBE\x93\x78/\x8B\x50\x93\x78\x82\xCC\x82\xDD\x8F\xE3\x8F\x91\x82\xAB"},  // 明度/輝度のみ上書き
    {961, "\x93\xA7\x89\xDF\x93\x78\x83\x52\x83\x73\x81\x5B"},  // 透過度コピー
    {962, "\x93\xA7\x89\xDF\x93\x78\x8F\xE6\x8E\x5A"},  // 透過度乗算
    {963, "\x93\xA7\x89\xDF\x93\x78\x89\xC1\x8E\x5A"},  // 透過度加算
    {964, "\x93\xA7\x89\xDF\x93\x78\x8C\xB8\x8E\x5A"},  // 透過度減算
    {965, "\x93\xA7\x89\xDF\x93\x78XOR"},  // 透過度XOR
    {966, "\x93\xA7\x89\xDF\x93\x78\x8F\x9C\x8E\x5A"},  // 透過度除算
    {967, "\x93\xA7\x89\xDF\x93\x78\x8B\x74\x8F\xE6\x8E\x5A"},  // 透過度逆乗算
    {1001, "\x8C\xF8\x89\xCA\x82\xC8\x82\xB5"},  // 効果なし
    {1002, "\x89\x65" "1"},  // 影1
    {1003, "\x89\x65" "2"},  // 影2
    {1004, "\x89\x8F\x8E\xE6\x82\xE8" "1"},  // 縁取り1
    {1005, "\x89\x8F\x8E\xE6\x82\xE8" "2"},  // 縁取り2
    {1006, "\x89\x65+\x89\x8F\x8E\xE6\x82\xE8" "1"},  // 影+縁取り1
    {1007, "\x89\x65+\x89\x8F\x8E\xE6\x82\xE8" "2"},  // 影+縁取り2
    {1008, "\x94\xBC\x93\xA7\x96\xBE"},  // 半透明
    {1009, "\x89\x65" "1+\x94\xBC\x93\xA7\x96\xBE"},  // 影1+半透明
    {1010, "\x89\x65" "2+\x94\xBC\x93\xA7\x96\xBE"},  // 影2+半透明
    {1011, "\x89\x8F\x8E\xE6\x82\xE8" "1+\x94\xBC\x93\xA7\x96\xBE"},  // 縁取り1+半透明
    {1012, "\x89\x8F\x8E\xE6\x82\xE8" "2+\x94\xBC\x93\xA7\x96\xBE"},  // 縁取り2+半透明
    {1013, "\x89\x65+\x89\x8F\x8E\xE6\x82\xE8" "1+\x94\xBC\x93\xA7\x96\xBE"},  // 影+縁取り1+半透明
    {1014, "\x89\x65+\x89\x8F\x8E\xE6\x82\xE8" "2+\x94\xBC\x93\xA7\x96\xBE"},  // 影+縁取り2+半透明
    {1101, "\x83\x53\x81\x5B\x83\x58\x83\x67\x83\x74\x83\x40\x83\x4E\x83\x5E\x81\x5B"},  // ゴーストファクター
    {1102, "\x83\x53\x81\x5B\x83\x58\x83\x67\x83\x49\x83\x75\x83\x57\x83\x46\x83\x4E\x83\x67"},  // ゴーストオブジェクト
    {1103, "\x83\x74\x83\x8C\x81\x5B\x83\x80\x95\x60\x89\xE6"},  // フレーム描画
    {1104, "\x95\xCF\x8C\x60\x95\x60\x89\xE6"},  // 変形描画
    {1105, "\x83\x78\x83\x4E\x83\x5E\x95\xCF\x8C\x60\x95\x60\x89\xE6"},  // ベクタ変形描画
    {1106, "\x83\x78\x83\x4E\x83\x5E\x95\xCF\x8C\x60\x95\x60\x89\xE6" "2"},  // ベクタ変形描画2
    {1107, "XY\x8D\x73\x97\xF1\x82\xC5\x95\xCF\x8C\x60\x95\x60\x89\xE6"},  // XY行列で変形描画
    {1108, "r\x83\xC6\x8D\x73\x97\xF1\x82\xC5\x95\xCF\x8C\x60\x95\x60\x89\xE6"},  // rθ行列で変形描画
    {1109, "\x8A\x67\x92\xA3\x8F\xEE\x95\xF1"},  // 拡張情報
    {1110, "\x83\x49\x83\x75\x83\x57\x83\x46\x83\x4E\x83\x67\x83\x8A\x83\x58\x83\x67"},  // オブジェクトリスト
    {1111, "\x88\xEA\x8A\x87\x93\x4B\x97\x70"},  // 一括適用
    {1112, "\x83\x41\x83\x74\x83\x42\x83\x93\x95\xCF\x8A\xB7\x95\x60\x89\xE6"},  // アフィン変換描画
    {1113, "\x95\x60\x89\xE6\x83\x7D\x83\x58\x83\x4E\x90\xDD\x92\xE8"},  // 描画マスク設定
    {1114, "\x95\x60\x89\xE6\x83\x7D\x83\x58\x83\x4E\x89\xF0\x8F\x9C"},  // 描画マスク解除
    {1115, "\x95\x60\x89\xE6\x83\x78\x83\x4E\x83\x5E\x83\x7D\x83\x58\x83\x4E\x90\xDD\x92\xE8"},  // 描画ベクタマスク設定
    {1116, "\x8E\xCB\x89\x65\x95\xCF\x8A\xB7\x95\x60\x89\xE6"},  // 射影変換描画
    {1117, "3D\x94\xC2\x95\x60\x89\xE6"},  // 3D板描画
    {1118, "3D\x8B\x85\x95\x60\x89\xE6"},  // 3D球描画
    {1201, "\x8F\xE6\x8E\x5A"},  // 乗算
    {1202, "\x89\xC1\x8E\x5A"},  // 加算
    {1203, "\x8C\xB8\x8E\x5A"},  // 減算
    {1204, "\x83\x58\x83\x4E\x83\x8A\x81\x5B\x83\x93"},  // スクリーン
    {1205, "\x83\x49\x81\x5B\x83\x6F\x81\x5B\x83\x8C\x83\x43"},  // オーバーレイ
    {1206, "\x83\x6E\x81\x5B\x83\x68\x83\x89\x83\x43\x83\x67"},  // ハードライト
    {1207, "\x8F\xC4\x82\xAB\x8D\x9E\x82\xDD\x83\x4A\x83\x89\x81\x5B"},  // 焼き込みカラー
    {1208, "\x95\xA2\x82\xA2\x8F\xC4\x82\xAB\x83\x4A\x83\x89\x81\x5B"},  // 覆い焼きカラー
    {1209, "\x8F\x9C\x8A\x4F"},  // 除外
    {1210, "\x90\xE2\x91\xCE\x92\x6C\x8D\xB7"},  // 絶対値差
    {1211, "Lighten"},  // Lighten
    {1212, "Darken"},  // Darken
    {1213, "XOR"},  // XOR
    {1214, "\x8F\x9C\x8E\x5A"},  // 除算
    {1215, "\x8B\x74\x8F\xE6\x8E\x5A"},  // 逆乗算
    {1216, "\x83\x5C\x83\x74\x83\x67\x83\x89\x83\x43\x83\x67"},  // ソフトライト
    {1217, "\x83\x72\x83\x72\x83\x62\x83\x68\x83\x89\x83\x43\x83\x67"},  // ビビッドライト
    {1218, "\x83\x8A\x83\x6A\x83\x41\x83\x89\x83\x43\x83\x67"},  // リニアライト
    {1219, "\x8F\xC4\x82\xAB\x8D\x9E\x82\xDD\x83\x8A\x83\x6A\x83\x41"},  // 焼き込みリニア
    {1251, "\x8F\xE6\x8E\x5A(\x90\x46\x82\xCC\x82\xDD)"},  // 乗算(色のみ)
    {1252, "\x89\xC1\x8E\x5A(\x90\x46\x82\xCC\x82\xDD)"},  // 加算(色のみ)
    {1253, "\x8C\xB8\x8E\x5A(\x90\x46\x82\xCC\x82\xDD)"},  // 減算(色のみ)
    {1254, "\x83\x58\x83\x4E\x83\x8A\x81\x5B\x83\x93(\x90\x46\x82\xCC\x82\xDD)"},  // スクリーン(色のみ)
    {1255, "\x83\x49\x81\x5B\x83\x6F\x81\x5B\x83\x8C\x83\x43(\x90\x46\x82\xCC\x82\xDD)"},  // オーバーレイ(色のみ)
    {1256, "\x83\x6E\x81\x5B\x83\x68\x83\x89\x83\x43\x83\x67(\x90\x46\x82\xCC\x82\xDD)"},  // ハードライト(色のみ)
    {1257, "\x8F\xC4\x8D\x9E\x83\x4A\x83\x89\x81\x5B(\x90\x46\x82\xCC\x82\xDD)"},  // 焼込カラー(色のみ)
    {1258, "\x95\xA2\x82\xA2\x8F\xC4\x82\xAB(\x90\x46\x82\xCC\x82\xDD)"},  // 覆い焼き(色のみ)
    {1259, "\x8F\x9C\x8A\x4F(\x90\x46\x82\xCC\x82\xDD)"},  // 除外(色のみ)
    {1260, "\x90\xE2\x91\xCE\x92\x6C\x8D\xB7(\x90\x46\x82\xCC\x82\xDD)"},  // 絶対値差(色のみ)
    {1261, "Lighten(\x90\x46\x82\xCC\x82\xDD)"},  // Lighten(色のみ)
    {1262, "Darken(\x90\x46\x82\xCC\x82\xDD)"},  // Darken(色のみ)
    {1263, "XOR(\x90\x46\x82\xCC\x82\xDD)"},  // XOR(色のみ)
    {1264, "\x8F\x9C\x8E\x5A(\x90\x46\x82\xCC\x82\xDD)"},  // 除算(色のみ)
    {1265, "\x8B\x74\x8F\xE6\x8E\x5A(\x90\x46\x82\xCC\x82\xDD)"},  // 逆乗算(色のみ)
    {1266, "\x83\x5C\x83\x74\x83\x67\x83\x89\x83\x43\x83\x67(\x90\x46\x82\xCC\x82\xDD)"},  // ソフトライト(色のみ)
    {1267, "\x83\x72\x83\x72\x83\x62\x83\x68(\x90\x46\x82\xCC\x82\xDD)"},  // ビビッド(色のみ)
    {1268, "\x83\x8A\x83\x6A\x83\x41\x83\x89\x83\x43\x83\x67(\x90\x46\x82\xCC\x82\xDD)"},  // リニアライト(色のみ)
    {1269, "\x8F\xC4\x8D\x9E\x83\x8A\x83\x6A\x83\x41(\x90\x46\x82\xCC\x82\xDD)"},  // 焼込リニア(色のみ)
    {1301, "\x8E\x77\x92\xE8\x93\xA7\x89\xDF\x93\x78\x82\xC9\x83\x52\x83\x73\x81\x5B"},  // 指定透過度にコピー
    {1302, "\x8E\x77\x92\xE8\x90\x46\x82\xCC\x82\xDD\x82\xC9\x83\x52\x83\x73\x81\x5B"},  // 指定色のみにコピー
    {1303, "\x8E\x77\x92\xE8\x92\x6C\x82\xCC\x82\xDD\x82\xC9\x83\x52\x83\x73\x81\x5B"},  // 指定値のみにコピー
    {1304, "\x8F\xF0\x8C\x8F(\x81\x86,&)\x82\xC5\x83\x52\x83\x73\x81\x5B"},  // 条件(≧,&)でコピー
    {1305, "\x8F\xF0\x8C\x8F(\x81\x85,&)\x82\xC5\x83\x52\x83\x73\x81\x5B"},  // 条件(≦,&)でコピー
    {1306, "\x8F\xF0\x8C\x8F(>,OR)\x82\xC5\x83\x52\x83\x73\x81\x5B"},  // 条件(>,OR)でコピー
    {1307, "\x8F\xF0\x8C\x8F(<,OR)\x82\xC5\x83\x52\x83\x73\x81\x5B"},  // 条件(<,OR)でコピー
    {1351, "\x8E\x77\x92\xE8\x93\xA7\x89\xDF\x93\x78\x82\xC9\x90\x46\x95\x60\x89\xE6"},  // 指定透過度に色描画
    {1352, "\x8E\x77\x92\xE8\x90\x46\x82\xC9\x90\x46\x82\xCC\x82\xDD\x95\x60\x89\xE6"},  // 指定色に色のみ描画
    {1353, "\x8E\x77\x92\xE8\x92\x6C\x82\xC9\x90\x46\x82\xCC\x82\xDD\x95\x60\x89\xE6"},  // 指定値に色のみ描画
    {1354, "\x8F\xF0\x8C\x8F(\x81\x86,&)\x82\xC5\x90\x46\x95\x60\x89\xE6"},  // 条件(≧,&)で色描画
    {1355, "\x8F\xF0\x8C\x8F(\x81\x85,&)\x82\xC5\x90\x46\x95\x60\x89\xE6"},  // 条件(≦,&)で色描画
    {1356, "\x8F\xF0\x8C\x8F(>,OR)\x82\xC5\x90\x46\x95\x60\x89\xE6"},  // 条件(>,OR)で色描画
    {1357, "\x8F\xF0\x8C\x8F(<,OR)\x82\xC5\x90\x46\x95\x60\x89\xE6"},  // 条件(<,OR)で色描画
    {1381, "\x8E\x77\x92\xE8\x93\xA7\x89\xDF\x93\x78\x82\xC9\x93\xA7\x89\xDF\x93\x78"},  // 指定透過度に透過度
    {1382, "\x8E\x77\x92\xE8\x90\x46\x82\xC9\x93\xA7\x89\xDF\x93\x78\x90\xDD\x92\xE8"},  // 指定色に透過度設定
    {1383, "\x8E\x77\x92\xE8\x92\x6C\x82\xC9\x93\xA7\x89\xDF\x93\x78\x90\xDD\x92\xE8"},  // 指定値に透過度設定
    {1384, "\x8F\xF0\x8C\x8F(\x81\x86,&)\x82\xC5\x93\xA7\x89\xDF\x93\x78"},  // 条件(≧,&)で透過度
    {1385, "\x8F\xF0\x8C\x8F(\x81\x85,&)\x82\xC5\x93\xA7\x89\xDF\x93\x78"},  // 条件(≦,&)で透過度
    {1386, "\x8F\xF0\x8C\x8F(>,OR)\x82\xC5\x93\xA7\x89\xDF\x93\x78"},  // 条件(>,OR)で透過度
    {1387, "\x8F\xF0\x8C\x8F(<,OR)\x82\xC5\x93\xA7\x89\xDF\x93\x78"},  // 条件(<,OR)で透過度
    {1401, "\x8B\x97\x97\xA3\x93\xA7\x89\xDF\x90\xB6\x90\xAC"},  // 距離透過生成
    {1402, "\x97\xCC\x88\xE6\x93\xE0\x94\xBD\x93\x5D"},  // 領域内反転
    {1403, "\x90\x46\x8A\x67\x8E\x55\x82\xDA\x82\xA9\x82\xB5"},  // 色拡散ぼかし
    {1404, "\x93\xA7\x89\xDF\x93\x78\x8A\x67\x8E\x55\x82\xDA\x82\xA9\x82\xB5"},  // 透過度拡散ぼかし
    {1405, "\x93\xA7\x89\xDF/\x90\x46\x8A\x67\x8E\x55\x82\xDA\x82\xA9\x82\xB5"},  // 透過/色拡散ぼかし
    {1406, "\x83\x89\x83\x58\x83\x5E\x83\x58\x83\x4E\x83\x8D\x81\x5B\x83\x8B"},  // ラスタスクロール
    {1407, "\x83\x89\x83\x58\x83\x5E\x83\x58\x83\x4E\x83\x8D\x81\x5B\x83\x8B" "2"},  // ラスタスクロール2
    {1408, "\x83\x82\x83\x55\x83\x43\x83\x4E"},  // モザイク
    {1409, "\x92\x75\x8A\xB7\x83\x7D\x83\x62\x83\x76"},  // 置換マップ
    {1410, "\x92\x75\x8A\xB7\x83\x7D\x83\x62\x83\x76(\x90\x46\x82\xCC\x82\xDD)"},  // 置換マップ(色のみ)
    {1411, "\x92\x75\x8A\xB7\x83\x7D\x83\x62\x83\x76(\x93\xA7\x89\xDF\x93\x78)"},  // 置換マップ(透過度)
    {1412, "\x92\x75\x8A\xB7\x83\x7D\x83\x62\x83\x76\x8C\x57\x90\x94\x8F\xE6\x8E\x5A"},  // 置換マップ係数乗算
    {1413, "\x95\xCF\x8C\x60\x83\x7D\x83\x62\x83\x76"},  // 変形マップ
    {1414, "\x95\xCF\x8C\x60\x83\x7D\x83\x62\x83\x76(\x90\x46\x82\xCC\x82\xDD)"},  // 変形マップ(色のみ)
    {1415, "\x95\xCF\x8C\x60\x83\x7D\x83\x62\x83\x76(\x93\xA7\x89\xDF\x93\x78)"},  // 変形マップ(透過度)
    {1416, "\x95\xCF\x8C\x60\x83\x7D\x83\x62\x83\x76\x8C\x76\x8E\x5A"},  // 変形マップ計算
    {1417, "\x83\x41\x83\x93\x83\x60\x83\x82\x83\x41\x83\x8C"},  // アンチモアレ
    {5001, "RGB\x81\xA8\x90\x46\x8B\xF3\x8A\xD4"},  // RGB→色空間
    {5002, "\x90\x46\x8B\xF3\x8A\xD4\x81\xA8RGB"},  // 色空間→RGB
    {5003, "\x90\x46\x8B\xF3\x8A\xD4\x91\xA6\x92\x6C\x89\xC1\x8E\x5A"},  // 色空間即値加算
    {5004, "\x90\x46\x88\xE6\x91\xA6\x92\x6C\x89\xC1\x8E\x5A"},  // 色域即値加算
    {5005, "\x90\x46\x8B\xF3\x8A\xD4\x89\xC1\x8E\x5A"},  // 色空間加算
    {5006, "\x90\x46\x8B\xF3\x8A\xD4\x8C\xB8\x8E\x5A"},  // 色空間減算
    {5007, "\x95\xAA\x95\x7A\x92\x75\x8A\xB7"},  // 分布置換
};

// Compile-time check behind the static_assert below. It compares each neighbouring pair and uses
// >=, so a repeated kind fails just as a descending one does; each kind can therefore appear only
// once.
constexpr bool KindNamesAscending() {
    // Starts at 1 so that i - 1 is always a valid index. The pair loop needs no special case for
    // the first entry.
    for (size_t i = 1; i < std::size(kKindNames); ++i)
        if (kKindNames[i - 1].kind >= kKindNames[i].kind) return false;
    // Reached only when no pair was out of order.
    return true;
}
static_assert(KindNamesAscending(), "the names table is searched by halving: keep it ascending");

// ---- categories ----

constexpr FactorCategory kFactorCategories[kFactorCategoryCount] = {
    {"\x8A\xEE\x96\x7B\x95\x60\x89\xE6", 201, FactorTypeList::kDraw},  // 基本描画
    {"\x89\xE6\x91\x9C\x8D\x87\x90\xAC", 1201, FactorTypeList::kBlend},  // 画像合成
    {"\x90\x46\x81\x45\x93\xA7\x89\xDF\x93\x78\x89\x89\x8E\x5A", 801, FactorTypeList::kFill},  // 色・透過度演算
    {"\x90\x46\x81\x45\x93\xA7\x89\xDF\x93\x78\x8D\x87\x90\xAC", 961, FactorTypeList::kChannel},  // 色・透過度合成
    {"\x90\x46\x8B\xF3\x8A\xD4\x95\xCF\x8A\xB7\x95\x60\x89\xE6", 301, FactorTypeList::kColorSpace},  // 色空間変換描画
    {"\x90\x46\x95\xCF\x8A\xB7\x95\x60\x89\xE6", 401, FactorTypeList::kDraw},  // 色変換描画
    {"\x8A\x67\x91\xE5\x8F\x6B\x8F\xAC", 231, FactorTypeList::kDraw},  // 拡大縮小
    {"\x89\xF1\x93\x5D", 261, FactorTypeList::kDraw},  // 回転
    {"\x83\x4F\x83\x89\x83\x66\x81\x5B\x83\x56\x83\x87\x83\x93\x8D\xEC\x90\xAC", 501,
     FactorTypeList::kGradient},  // グラデーション作成
    {"\x83\x78\x83\x4E\x83\x5E\x95\x60\x89\xE6", 101, FactorTypeList::kShape},  // ベクタ描画
    {"\x83\x78\x83\x4E\x83\x5E\x83\x41\x83\x8B\x83\x74\x83\x40\x8D\xEC\x90\xAC", 1,
     FactorTypeList::kShapeAlpha},  // ベクタアルファ作成
    {"\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67", 1401, FactorTypeList::kEffect},  // エフェクト
    {"\x83\x65\x83\x4C\x83\x58\x83\x67", 1001, FactorTypeList::kText},  // テキスト
    {"\x93\xC1\x8E\xEA", 1101, FactorTypeList::kSpecial},  // 特殊
    {"\x90\x46\x8B\xF3\x8A\xD4+\x8A\x67\x91\xE5\x8F\x6B\x8F\xAC", 331, FactorTypeList::kDraw},  // 色空間+拡大縮小
    {"\x90\x46\x8B\xF3\x8A\xD4+\x89\xF1\x93\x5D", 361, FactorTypeList::kDraw},  // 色空間+回転
    {"\x90\x46\x8B\xF3\x8A\xD4\x89\x89\x8E\x5A", 5001, FactorTypeList::kColorSpaceOp},  // 色空間演算
};

// The category of a kind by ranges: each entry covers the kinds up to `last`
// from where the previous one ended; kinds above the last entry are 0.
struct CategoryRange {
    // Inclusive upper kind of this entry's range; the range starts one above the previous entry's
    // last, or at 0 for the first. Entries must stay ascending, because FactorTypeCategory
    // searches them with lower_bound and nothing here asserts the order.
    uint16_t last;
    // Index into kFactorCategories. It must stay below kFactorCategoryCount for FactorCategoryName
    // and GetFactorCategory to find it.
    uint8_t category;
};
// Each category's kind in kFactorCategories falls inside its own range here, e.g. 201 in 200-229
// for category 0 and 961 in 900-999 for category 3. Two categories own two ranges each: category 4
// covers 300-329 and 390-399, and category 3 covers 900-999 and 1300-1399. Because the ranges
// leave no gaps, every kind from 1500 up to 5099 is category 16.
constexpr CategoryRange kCategoryRanges[] = {
    {99, 10},  {199, 9},  {229, 0},   {259, 6},   {299, 7},   {329, 4},   {359, 14},
    {389, 15}, {399, 4},  {499, 5},   {799, 8},   {899, 2},   {999, 3},   {1099, 12},
    {1199, 13}, {1299, 1}, {1399, 3}, {1499, 11}, {5099, 16},
};

// ---- type lists ----

// DrawTypeList's rows as offsets within a family of 30 kinds: the five
// operations, then their colour-only forms.
constexpr uint16_t kDrawFamilyOffsets[] = {0, 1, 2, 3, 4, 15, 16, 17, 18, 19};
// The draw list's row kinds are the first family, 201-220. These are 201 plus each entry of
// kDrawFamilyOffsets, so the two arrays must keep the same length and order. FactorTypeListKind
// indexes kDrawFamilyOffsets by a row it has only checked against this array's count.
constexpr uint16_t kDrawRows[] = {201, 202, 203, 204, 205, 216, 217, 218, 219, 220};
// Same twelve display texts as kinds 1-12, but in the 101-199 range, which FactorTypeCategory maps
// to category 9.
constexpr uint16_t kShapeRows[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112};
// Category 10 (kinds 0-99) uses these. Every one of them is also in the green alpha-scaling span
// {1, 99}.
constexpr uint16_t kShapeAlphaRows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Rows are in display order, not ascending. FactorTypeListRow searches linearly, so the order only
// decides where each kind appears in the list.
constexpr uint16_t kGradientRows[] = {501, 502, 503, 504, 505, 506, 507, 601, 602, 603, 604, 701,
                                      702, 703, 704, 705, 706, 707, 508, 509, 510, 511, 605, 606,
                                      708, 709, 710, 711};
// Display order again. Colour-only forms such as 811 sit next to their plain counterparts rather
// than in numeric order.
constexpr uint16_t kFillRows[] = {801, 811, 821, 852, 802, 803, 804, 851, 812, 813, 814, 822, 823, 824, 831,
                                  832, 833, 834, 853, 854, 855, 856, 857, 835, 836, 837, 838, 839, 840};
constexpr uint16_t kEffectRows[] = {1401, 1402, 1403, 1404, 1405, 1406, 1407, 1408,
                                    1409, 1410, 1411, 1412, 1413, 1414, 1415, 1416};
constexpr uint16_t kTextRows[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007,
                                  1008, 1009, 1010, 1011, 1012, 1013, 1014};
// The nineteen blends 1201-1219, then their colour-only forms 1251-1269 in the same order. Row r
// and row r + 19 are therefore the plain and colour-only versions of one operation.
constexpr uint16_t kBlendRows[] = {1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210, 1211, 1212, 1213,
                                   1214, 1215, 1216, 1217, 1218, 1219, 1251, 1252, 1253, 1254, 1255, 1256, 1257,
                                   1258, 1259, 1260, 1261, 1262, 1263, 1264, 1265, 1266, 1267, 1268, 1269};
// Category 13's list, covering the named kinds 1101-1118.
constexpr uint16_t kSpecialRows[] = {1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109,
                                     1110, 1111, 1112, 1113, 1114, 1115, 1116, 1117, 1118};
// The first draw family's ten rows, then the colour-space blends 391-394. IsDrawFamilyKind
// excludes those blends from every family.
constexpr uint16_t kColorSpaceRows[] = {301, 302, 303, 304, 305, 316, 317, 318, 319, 320, 391, 392, 393, 394};
// Category 3's list mixes kinds from both of its ranges: 961-967 and 931-934 and 901-904 from
// 900-999, and 1301-1387 from 1300-1399.
constexpr uint16_t kChannelRows[] = {961,  962,  963,  964,  965,  966,  967,  1301, 1302, 1303, 1304,
                                     1305, 1306, 1307, 1351, 1352, 1353, 1354, 1355, 1356, 1357, 1381,
                                     1382, 1383, 1384, 1385, 1386, 1387, 931,  932,  933,  934,  901,
                                     902,  903,  904};
// Category 16's list; these are all the named kinds at 5000 and above.
constexpr uint16_t kColorSpaceOpRows[] = {5001, 5002, 5003, 5004, 5005, 5006, 5007};

// The array reference lets the compiler deduce N, so a list's row count cannot drift from its
// array when rows are added or removed.
template <size_t N>
constexpr FactorTypeRows Rows(const uint16_t (&kinds)[N]) {
    return {kinds, uint32_t(N)};
}
// Indexed by the FactorTypeList enumerator's numeric value (see GetFactorTypeRows). The order here
// must follow the enumeration's order, or a category would open the wrong list.
constexpr FactorTypeRows kTypeLists[kFactorTypeListCount] = {
    Rows(kDrawRows),  Rows(kShapeRows),   Rows(kShapeAlphaRows), Rows(kGradientRows),
    Rows(kFillRows),  Rows(kEffectRows),  Rows(kTextRows),       Rows(kBlendRows),
    Rows(kSpecialRows), Rows(kColorSpaceRows), Rows(kChannelRows), Rows(kColorSpaceOpRows),
};

// A kind of a draw-another-object family (200 + 100v + 30p + 15c + k, p in
// 0..2) and its offset within the family (0..29); the family's first kind is
// the kind less its offset. Codes 91-99 past a hundred (the colour-space
// blends 391-394) and the hundreds themselves belong to no family.
constexpr bool IsDrawFamilyKind(uint32_t kind) {
    // Worked cases: 347 gives 47, which is in range, so true. 391 gives 91 > 90, so false. 300
    // gives 0, so false. 230 gives 30, which is accepted, making it the last kind (offset 29) of
    // the family that starts at 201.
    return kind >= 201 && kind <= 499 && kind % 100 != 0 && kind % 100 <= 90;
}
// Offset of a family kind. For 347: (47 - 1) % 30 = 16, so the family starts at 331. For 331: (31
// - 1) % 30 = 0. Callers check IsDrawFamilyKind first, because a code ending in 00 would make the
// unsigned subtraction wrap.
constexpr uint32_t DrawFamilyOffset(uint32_t kind) { return (kind % 100 - 1) % 30; }

// ---- option lists ----

constexpr const char* kStepTypeTexts[] = {
    "\x92\xBC\x90\xFC",          // 直線
    "\x8B\xC8\x90\xFC",          // 曲線
    "\x89\x7E\x8E\xFC",          // 円周
    "\x88\xDA\x93\xAE",          // 移動
    "\x96\xDF\x82\xE9",          // 戻る
    "\x90\xE6\x92\x5B",          // 先端
    "\x8B\xE6\x90\xD8\x82\xE8",  // 区切り
};
// Three rows for values 0-2; kOptionLists gives this list base 0 without wrapping.
constexpr const char* kPointModeTexts[] = {
    "\x8F\xE6\x8E\x5A",  // 乗算
    "\x89\xC1\x8E\x5A",  // 加算
    "\x8C\xB8\x8E\x5A",  // 減算
};
// A wrapping list. Any value maps to value % 3, so for example 4 selects row 1.
constexpr const char* kColorModelTexts[] = {"HSV", "HSL", "HSLY"};
// Also wraps. Only row 0 is a translated text; the other two rows are plain ASCII.
constexpr const char* kOperandModeTexts[] = {
    "\x91\xA6\x92\x6C",  // 即値
    "Alpha",
    "Merge",
};

// How a list's rows stand for values: row r is value r + base; with `wraps`
// every value has a row (value mod count), else values outside show none.
struct OptionList {
    // Texts shown as the list's rows, with their count. The count is never zero, because a C++
    // array cannot be empty, so the modulo in FactorOptionListRow always has a nonzero divisor.
    FactorOptionRows rows;
    // Value of row 0. It only matters for lists that do not wrap; FactorOptionListValue still adds
    // it for wrapping lists, so these keep it at 0 for row/value round trips to agree.
    uint32_t base;
    // When true, FactorOptionListRow maps any value onto a row with modulo instead of rejecting
    // out-of-range values.
    bool wraps;
};
// Same deduction as Rows: the row count comes from the array's own size.
template <size_t N>
constexpr FactorOptionRows Texts(const char* const (&texts)[N]) {
    return {texts, uint32_t(N)};
}
// Indexed by the FactorOptionList enumerator's value, like kTypeLists. Step types start at value
// 1, so value 1 is row 0 and values 0 or 8 have no row. The other three start at 0.
constexpr OptionList kOptionLists[kFactorOptionListCount] = {
    {Texts(kStepTypeTexts), 1, false},
    {Texts(kPointModeTexts), 0, false},
    {Texts(kColorModelTexts), 0, true},
    {Texts(kOperandModeTexts), 0, true},
};

// ---- kind classes ----

// One byte per kind up to the last one the classes name: the row colour sets
// are read for every row of the factor list.
enum : uint8_t { kClassAlphaScaling = 1, kClassColorOnly = 2 };
// One past 5007, the highest kind that either span table marks. A span reaching 5008 or above
// would index past the array during constant evaluation and fail the build.
constexpr uint32_t kClassedKinds = 5008;

// Inclusive on both ends, so {831, 831} marks the single kind 831.
struct KindSpan {
    uint16_t first;
    uint16_t last;
};
// Green rows: kinds that write alpha or density.
constexpr uint8_t kAlphaScalingDrawOps[] = {4, 5, 34, 35, 64, 65, 91, 92};  // 201-499 by code mod 100
// These ranges also mark codes with no display name, such as 508-599 beyond the named 508-511.
// Those codes simply never appear in a type list.
constexpr KindSpan kAlphaScalingSpans[] = {
    {1, 99},       {508, 599},   {601, 699},   {802, 804},   {821, 824},   {831, 831},   {833, 835},
    {837, 838},    {840, 854},   {901, 902},   {961, 967},   {1102, 1102}, {1111, 1111}, {1201, 1219},
    {1301, 1307},  {1381, 1387}, {1401, 1401}, {1404, 1409}, {1411, 1413}, {1415, 1417}, {5005, 5007},
};
// Blue rows: the colour-only kinds.
constexpr uint8_t kColorOnlyDrawOps[] = {16, 17, 18, 19, 20, 46, 47, 48, 49, 50,
                                         76, 77, 78, 79, 80, 93, 94};  // 201-499 by code mod 100
// Must not overlap kAlphaScalingSpans or kAlphaScalingDrawOps; the ColourSetsApart assertion below
// rejects any kind that ends up in both sets.
constexpr KindSpan kColorOnlySpans[] = {
    {701, 711},   {811, 814},   {832, 832},   {836, 836},   {839, 839}, {855, 857}, {903, 904},
    {931, 934},   {1251, 1269}, {1351, 1357}, {1403, 1403}, {1410, 1410}, {1414, 1414}, {5001, 5004},
};
// Sets `bit` with OR, so the two classes accumulate in one byte per kind. It first walks every
// kind of every span, then tests each kind 201-499 against the draw-op codes. A code therefore
// applies to all three hundreds; for example 34 marks 234, 334 and 434.
template <size_t N, size_t M>
constexpr void MarkClass(std::array<uint8_t, kClassedKinds>& classes, const KindSpan (&spans)[N],
                         const uint8_t (&drawOps)[M], uint8_t bit) {
    // Spans are inclusive, hence <=. Indexing `classes` beyond kClassedKinds would make the
    // constant evaluation fail to compile.
    for (const KindSpan& span : spans)
        for (uint32_t k = span.first; k <= span.last; ++k) classes[k] |= bit;
    // Codes are compared by kind % 100 in each hundred, including kinds with no name such as 291,
    // which get marked without harm.
    for (uint32_t k = 201; k <= 499; ++k)
        for (uint8_t op : drawOps)
            if (k % 100 == op) classes[k] |= bit;
}

// Evaluated once, at compile time, into kKindClasses. Row colouring then costs one array read per
// row instead of walking the span tables.
constexpr std::array<uint8_t, kClassedKinds> BuildKindClasses() {
    // Value-initialised to zero, so a kind neither pass marks has no class and gets no colour.
    std::array<uint8_t, kClassedKinds> classes{};
    MarkClass(classes, kAlphaScalingSpans, kAlphaScalingDrawOps, kClassAlphaScaling);
    MarkClass(classes, kColorOnlySpans, kColorOnlyDrawOps, kClassColorOnly);
    return classes;
}
// A constexpr table, so ColourSetsApart can check it in a static_assert and no start-up work is
// needed.
constexpr std::array<uint8_t, kClassedKinds> kKindClasses = BuildKindClasses();

// Walks all 5008 bytes and reports false if any kind carries both bits.
constexpr bool ColourSetsApart() {
    // Byte index equals kind, so this covers every kind below kClassedKinds.
    for (uint8_t c : kKindClasses)
        if ((c & kClassAlphaScaling) != 0 && (c & kClassColorOnly) != 0) return false;
    return true;
}
// FactorTypeColorMark tests the green bit before the blue one, so an overlap would show green
// without warning. This assertion forbids it at build time.
static_assert(ColourSetsApart(), "a row is green or blue, never both");

// Kinds at 5008 or above, e.g. 5100, are outside the table and read as class 0: neither green nor
// blue.
inline uint8_t KindClass(uint32_t kind) noexcept { return kind < kClassedKinds ? kKindClasses[kind] : 0; }

}  // namespace

const char* FactorTypeDisplayName(uint32_t kind) noexcept {
    // Kept so the search result can be tested for reaching the end before it is dereferenced.
    const KindName* end = std::end(kKindNames);
    // The comparator takes the table entry first and the searched kind second, the argument order
    // lower_bound uses.
    const KindName* it =
        std::lower_bound(std::begin(kKindNames), end, kind, [](const KindName& e, uint32_t k) { return e.kind < k; });
    // lower_bound returns the first entry not less than `kind`, so the equality test is what
    // rejects a near miss.
    return it != end && it->kind == kind ? it->name : "???";
}

// Returns an empty string, not null, for an out-of-range category, so callers can display the
// result directly.
const char* FactorCategoryName(uint32_t category) noexcept {
    return category < kFactorCategoryCount ? kFactorCategories[category].name : "";
}

// True for the kinds marked by kAlphaScalingSpans or kAlphaScalingDrawOps, e.g. 334 (code 34) or
// 962.
bool IsAlphaScalingFactorType(uint32_t kind) noexcept { return (KindClass(kind) & kClassAlphaScaling) != 0; }

// True for kinds marked by the colour-only tables, e.g. 347 (code 47) or 1255.
bool IsColorOnlyFactorType(uint32_t kind) noexcept { return (KindClass(kind) & kClassColorOnly) != 0; }

// Returns a colour mark that AddTypeRow puts in front of the display name. FactorKindReplacesBelow
// is checked before the class bits, so for such a kind the class does not matter.
const char* FactorTypeColorMark(uint32_t kind) noexcept {
    // The kinds that replace what lies below them first: they are dark red
    // whatever else they write.
    if (FactorKindReplacesBelow(kind)) return "%c[AA0000]";
    // Read only after the replace-below test fails.
    const uint8_t c = KindClass(kind);
    // Green mark: the alpha-scaling class.
    if ((c & kClassAlphaScaling) != 0) return "%c[007700]";
    // Blue mark: the colour-only class. A kind cannot reach here with both bits set, because of
    // ColourSetsApart.
    if ((c & kClassColorOnly) != 0) return "%c[0000FF]";
    // No class and no replace-below kind, e.g. 201 or 1101, so there is no mark and the name shows
    // in the list's default colour.
    return "";
}

// Decides from the factor's kind alone; no other field of the factor is read here.
bool IsObjectReferencingFactorType(const QDXFactor& factor) noexcept {
    // Kind is converted to uint32_t to match the kind-table function's parameter.
    return FactorKindNamesSourceObject(uint32_t(factor.Kind));
}

// An enumerator outside the table yields a value-initialised FactorTypeRows. Its count is 0, so
// FactorTypeListRow finds nothing and FactorTypeListKind returns 0.
FactorTypeRows GetFactorTypeRows(FactorTypeList list) noexcept {
    const uint32_t i = uint32_t(list);
    return i < kFactorTypeListCount ? kTypeLists[i] : FactorTypeRows{};
}

// Returns the row to select for `kind` in `list`, or -1 when the list has no row for it. The draw
// list is shared by all draw families, so it matches by family offset instead of by kind. For
// example, 347 has offset 16 and lands on row 6, the row whose own kind is 217.
int32_t FactorTypeListRow(FactorTypeList list, uint32_t kind) noexcept {
    if (list == FactorTypeList::kDraw) {
        // Non-family kinds, such as 391 or 300, have no draw row.
        if (!IsDrawFamilyKind(kind)) return -1;
        const uint32_t offset = DrawFamilyOffset(kind);
        // Offsets 5-14 and 20-29 are family kinds with no row in this list, e.g. 210 (offset 9),
        // so the search falls through to -1.
        for (uint32_t r = 0; r < std::size(kDrawFamilyOffsets); ++r)
            if (kDrawFamilyOffsets[r] == offset) return int32_t(r);
        return -1;
    }
    // Other lists hold exact kinds; the search is linear because several lists are in display
    // order, not numeric order.
    const FactorTypeRows rows = GetFactorTypeRows(list);
    for (uint32_t r = 0; r < rows.count; ++r)
        if (rows.kinds[r] == kind) return int32_t(r);
    return -1;
}

// Converts a chosen row back into a kind. Out-of-range rows, or lists with no rows, give 0, a kind
// with no name, category or colour class.
uint32_t FactorTypeListKind(FactorTypeList list, int32_t row, uint32_t currentKind) noexcept {
    const FactorTypeRows rows = GetFactorTypeRows(list);
    // The row is checked against the draw list's count, which must equal the length of
    // kDrawFamilyOffsets for the indexing on the next lines to stay in range.
    if (row < 0 || uint32_t(row) >= rows.count) return 0;
    // A family kind keeps its family, and only the offset changes. With currentKind 347 (family
    // start 331) and row 2: 347 - 16 + 2 = 333.
    if (list == FactorTypeList::kDraw && IsDrawFamilyKind(currentKind))
        return currentKind - DrawFamilyOffset(currentKind) + kDrawFamilyOffsets[row];
    // Otherwise the row's listed kind is used. For the draw list, that means a non-family current
    // kind such as 391 or 0 moves into the first family, 201-220.
    return rows.kinds[row];
}

// Returns null for an out-of-range category, where FactorCategoryName returns an empty string
// instead.
const FactorCategory* GetFactorCategory(uint32_t category) noexcept {
    return category < kFactorCategoryCount ? &kFactorCategories[category] : nullptr;
}

// Out-of-range lists yield a value-initialised FactorOptionRows with count 0.
FactorOptionRows GetFactorOptionRows(FactorOptionList list) noexcept {
    const uint32_t i = uint32_t(list);
    return i < kFactorOptionListCount ? kOptionLists[i].rows : FactorOptionRows{};
}

// Maps a stored value to a row, or -1. Step types (base 1, no wrap): value 3 gives row 2, value 0
// gives -1. Colour models (wrap): value 5 gives row 5 % 3 = 2.
int32_t FactorOptionListRow(FactorOptionList list, uint32_t value) noexcept {
    const uint32_t i = uint32_t(list);
    if (i >= kFactorOptionListCount) return -1;
    const OptionList& o = kOptionLists[i];
    // Wrapping lists ignore base, which is why both of them use base 0.
    if (o.wraps) return int32_t(value % o.rows.count);
    // Testing value >= base first keeps the unsigned subtraction from wrapping. Without it, value
    // 0 on the step-type list would become a huge number rather than -1.
    return value >= o.base && value - o.base < o.rows.count ? int32_t(value - o.base) : -1;
}

// Inverse of FactorOptionListRow for valid rows: row + base. Failure also returns 0, which is a
// real value of the base-0 lists, so callers cannot tell the two apart from the result.
uint32_t FactorOptionListValue(FactorOptionList list, int32_t row) noexcept {
    const uint32_t i = uint32_t(list);
    // Bounds are tested against the list's own row count, so row 3 is rejected for the three-row
    // lists but accepted for step types.
    if (i >= kFactorOptionListCount || row < 0 || uint32_t(row) >= kOptionLists[i].rows.count) return 0;
    return uint32_t(row) + kOptionLists[i].base;
}

// Finds the first range whose last is at or above `kind`. For example, 350 skips {329, 4} and
// stops at {359, 14}, giving category 14. Kind 0 falls in {99, 10}, giving category 10. Kinds
// above 5099 reach the end and get 0, the same index as the 200-229 range.
uint32_t QRKWFactorMethodWnd::FactorTypeCategory(uint32_t kind) noexcept {
    const CategoryRange* end = std::end(kCategoryRanges);
    const CategoryRange* it = std::lower_bound(std::begin(kCategoryRanges), end, kind,
                                               [](const CategoryRange& r, uint32_t k) { return r.last < k; });
    return it != end ? it->category : 0;
}

bool QRKWFactorMethodWnd::AddTypeRow(QRKWListWindow<QRKWFrame>& list, uint32_t kind) {
    CStr_base<64> text;
    // The mark goes first. Kinds with no class contribute an empty string, so the text is then
    // just the name.
    text.Assign(FactorTypeColorMark(kind));
    text.Append(FactorTypeDisplayName(kind));
    // The text is passed to the list window's underlying list; the numeric arguments are the same
    // for every row this builds.
    AddTextRow(list.GetList(), text.GetText(), 0, 150, -1);
    return true;
}
