/*
 * Describes the main menu as one flat, ordered table of rows and builds it on a menu bar.
 * BuildMenu walks the rows once and turns each Popup, End, Item and Separator row into the
 * matching BeginPopup, EndPopup, AppendItem or AppendSeparator call, keeping a depth count so that
 * popups must pair up. At compile time, IdAt replays the same layout to find which item stands at
 * a popup and position. MarkedItemsInPlace uses it to check that every position the program marks
 * or grays holds its command, and IdsAreUnique checks that no item id repeats; either check
 * failing stops the build. MainMenuTable hands the table out as a span, so callers build from the
 * same rows that were checked.
 */
#include "app/dialog/MenuTable.h"

#include <iterator>

#include "editor/EditorCommands.h"
#include "platform/MenuBar.h"

namespace {

using namespace editor_cmd;

// The texts are the menu's own, byte for byte: "&" marks the mnemonic, "&&"
// shows one "&", the key the editor polls follows "\t".
constexpr MenuEntry kMainMenu[] = {
    {MenuRow::Popup, 0, "\x83t\x83@\x83\x43\x83\x8B(&F)"},  // ファイル(&F)
    {MenuRow::Item, kFileNew, "\x90V\x8BK\x8D\xEC\x90\xAC(&N)"},  // 新規作成(&N)
    {MenuRow::Item, kFileOpen, "\x8AJ\x82\xAD(&O)..."},  // 開く(&O)...
    {MenuRow::Item, kFileSaveAs, "\x96\xBC\x91O\x82\xF0\x95t\x82\xAF\x82\xC4\x95\xDB\x91\xB6(&A)..."},  // 名前を付けて保存(&A)...
    {MenuRow::Item, kFileSave, "\x8F\xE3\x8F\x91\x82\xAB\x95\xDB\x91\xB6(&S)"},  // 上書き保存(&S)
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, kFileRasterize, "\x83\x89\x83X\x83^\x83\x89\x83\x43\x83Y(\x89\xE6\x91\x9C\x82\xC6\x82\xB5\x82\xC4\x95\xDB\x91\xB6)(&R)..."},  // ラスタライズ(画像として保存)(&R)...
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, kAppExit, "Outlinecrafter\x82\xCC\x8FI\x97\xB9(&W)\tAlt+F4"},  // Outlinecrafterの終了(&W)\tAlt+F4
    {MenuRow::End, 0, ""},
    {MenuRow::Popup, 0, "\x95\xD2\x8FW(&E)"},  // 編集(&E)
    {MenuRow::Item, kUndo, "\x8C\xB3\x82\xC9\x96\xDF\x82\xB7(&U)\tCtrl+Z"},  // 元に戻す(&U)\tCtrl+Z
    {MenuRow::Item, kRedo, "\x82\xE2\x82\xE8\x92\xBC\x82\xB5(&R)\tCtrl+Y"},  // やり直し(&R)\tCtrl+Y
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, kToggleQuarterSensitivity, "\x8D\xC0\x95W/\x94\xCD\x88\xCD\x83h\x83\x89\x83\x62\x83O\x82\xC5\x83}\x83\x45\x83X\x82\xF0\x31/4\x82\xCC\x8A\xB4\x93x\x82\xC5\x8F\x88\x97\x9D(&S)\tE(\x83x\x83N\x83^\x95\xD2\x8FW\x8E\x9E)"},  // 座標/範囲ドラッグでマウスを1/4の感度で処理(&S)\tE(ベクタ編集時)
    {MenuRow::Item, kToggleEighthSensitivity, "\x8D\xC0\x95W/\x94\xCD\x88\xCD\x83h\x83\x89\x83\x62\x83O\x82\xC5\x83}\x83\x45\x83X\x82\xF0\x31/8\x82\xCC\x8A\xB4\x93x\x82\xC5\x8F\x88\x97\x9D(&E)\tR(\x83x\x83N\x83^\x95\xD2\x8FW\x8E\x9E)"},  // 座標/範囲ドラッグでマウスを1/8の感度で処理(&E)\tR(ベクタ編集時)
    {MenuRow::Item, kToggleFastDraw, "\x95\xCF\x8DX\x8E\x9E\x82\xC9\x89\xBC\x95`\x89\xE6\x82\xC5\x91\x80\x8D\xEC\x91\xAC\x93x\x82\xF0\x88\xDB\x8E\x9D\x82\xB7\x82\xE9(&T)\tT(\x83x\x83N\x83^\x95\xD2\x8FW\x8E\x9E)"},  // 変更時に仮描画で操作速度を維持する(&T)\tT(ベクタ編集時)
    {MenuRow::Item, kToggleHighQuality, "\x96{\x95`\x89\xE6\x82\xF0\x95i\x8E\xBF\x8F\x64\x8E\x8B(\x8D\x82\x95i\x8E\xBF/\x8D\x82\x95\x89\x89\xD7)\x82\xC5\x8Ds\x82\xA4(&H)"},  // 本描画を品質重視(高品質/高負荷)で行う(&H)
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, kRefreshAllObjects, "\x91S\x83I\x83u\x83W\x83\x46\x83N\x83g/\x83\x8A\x83\x93\x83N\x82\xF0\x8D\xC5\x90V\x82\xCC\x8F\xF3\x91\xD4\x82\xC9\x8DX\x90V(&F)"},  // 全オブジェクト/リンクを最新の状態に更新(&F)
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, kBulkAddLinks, "\x89\xE6\x91\x9C\x83\x8A\x83\x93\x83N/\x95\xCAQDX\x93\xE0\x83I\x83u\x83W\x83\x46\x83N\x83g\x82\xCC\x88\xEA\x90\xC4\x92\xC7\x89\xC1(&A)..."},  // 画像リンク/別QDX内オブジェクトの一斉追加(&A)...
    {MenuRow::End, 0, ""},
    {MenuRow::Popup, 0, "\x95\\\x8E\xA6(&V)"},  // 表示(&V)
    {MenuRow::Item, kToggleGuide, "\x8D\xC0\x95W\x83K\x83\x43\x83h\x82\xCC\x95\\\x8E\xA6(&P)\tJ"},  // 座標ガイドの表示(&P)\tJ
    {MenuRow::Item, kToggleTrackFrame, "\x8BO\x90\xD5\x98g\x82\xCC\x95\\\x8E\xA6(&F)\tK"},  // 軌跡枠の表示(&F)\tK
    {MenuRow::Item, kToggleTraceOnTop, "\x83g\x83\x8C\x81[\x83X\x89\xE6\x91\x9C\x82\xF0\x8F\xE3\x82\xC9\x95\\\x8E\xA6(&T)\tL"},  // トレース画像を上に表示(&T)\tL
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, kAnimationPreview, "\x83\x41\x83j\x83\x81\x81[\x83V\x83\x87\x83\x93\x83v\x83\x8C\x83r\x83\x85\x81[\x82\xCC\x95\\\x8E\xA6(&A)\tQ"},  // アニメーションプレビューの表示(&A)\tQ
    {MenuRow::Item, kAnimationPreviewSettings, "\x83\x41\x83j\x83\x81\x81[\x83V\x83\x87\x83\x93\x83v\x83\x8C\x83r\x83\x85\x81[\x82\xCC\x90\xDD\x92\xE8(&N)...\tCtrl+Q"},  // アニメーションプレビューの設定(&N)...\tCtrl+Q
    {MenuRow::Item, kGrid, "\x83O\x83\x8A\x83\x62\x83h\x82\xCC\x95\\\x8E\xA6(&G)\t;"},  // グリッドの表示(&G)\t;
    {MenuRow::Item, kGridSettings, "\x83O\x83\x8A\x83\x62\x83h\x82\xCC\x90\xDD\x92\xE8(&R)...\tCtrl+;"},  // グリッドの設定(&R)...\tCtrl+;
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, kTogglePredictFrame1, "\x97\\\x91\xAA\x8BO\x90\xD5\x98g1\x82\xCC\x95\\\x8E\xA6(&1)\tI"},  // 予測軌跡枠1の表示(&1)\tI
    {MenuRow::Item, kTogglePredictFrame2, "\x97\\\x91\xAA\x8BO\x90\xD5\x98g2\x82\xCC\x95\\\x8E\xA6(&2)\tO"},  // 予測軌跡枠2の表示(&2)\tO
    {MenuRow::Item, kTogglePredictFrame3, "\x97\\\x91\xAA\x8BO\x90\xD5\x98g3\x82\xCC\x95\\\x8E\xA6(&3)\tP"},  // 予測軌跡枠3の表示(&3)\tP
    {MenuRow::End, 0, ""},
    {MenuRow::Popup, 0, "\x83x\x83N\x83g\x83\x8B\x97\\\x91\xAA(&P)"},  // ベクトル予測(&P)
    {MenuRow::Item, kAddPredictionModel, "\x97\\\x91\xAA\x83\x82\x83\x66\x83\x8B\x82\xCC\x92\xC7\x89\xC1(&A)"},  // 予測モデルの追加(&A)
    {MenuRow::Item, kChangeModelList, "\x97\\\x91\xAA\x83\x82\x83\x66\x83\x8B\x83\x8A\x83X\x83g\x82\xCC\x95\xCF\x8DX(&C)"},  // 予測モデルリストの変更(&C)
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, kApplyPrediction1, "\x97\\\x91\xAA\x83\x82\x83\x66\x83\x8B\x31\x82\xCC\x93K\x97p(&1)\t1(\x83x\x83N\x83^\x95\xD2\x8FW\x8E\x9E)"},  // 予測モデル1の適用(&1)\t1(ベクタ編集時)
    {MenuRow::Item, kApplyPrediction2, "\x97\\\x91\xAA\x83\x82\x83\x66\x83\x8B\x32\x82\xCC\x93K\x97p(&2)\t2(\x83x\x83N\x83^\x95\xD2\x8FW\x8E\x9E)"},  // 予測モデル2の適用(&2)\t2(ベクタ編集時)
    {MenuRow::Item, kApplyPrediction3, "\x97\\\x91\xAA\x83\x82\x83\x66\x83\x8B\x33\x82\xCC\x93K\x97p(&3)\t3(\x83x\x83N\x83^\x95\xD2\x8FW\x8E\x9E)"},  // 予測モデル3の適用(&3)\t3(ベクタ編集時)
    {MenuRow::End, 0, ""},
    {MenuRow::Popup, 0, "\x83w\x83\x8B\x83v(&H)"},  // ヘルプ(&H)
    {MenuRow::Item, kAppAbout, "Outlinecrafter\x82\xCC\x83o\x81[\x83W\x83\x87\x83\x93\x8F\xEE\x95\xF1(&A)..."},  // Outlinecrafterのバージョン情報(&A)...
    {MenuRow::Separator, 0, ""},
    {MenuRow::Popup, 0, "\x83L\x81[\x83{\x81[\x83h\x83V\x83\x87\x81[\x83g\x83J\x83\x62\x83g\x82\xCC\x88\xEA\x97\x97(&K)"},  // キーボードショートカットの一覧(&K)
    {MenuRow::Item, 32827, "Outlinecrafter\x82\xCC\x8FI\x97\xB9\tAlt+F4"},  // Outlinecrafterの終了\tAlt+F4
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, 32834, "\x8C\xB3\x82\xC9\x96\xDF\x82\xB7\tCtrl+Z"},  // 元に戻す\tCtrl+Z
    {MenuRow::Item, 32835, "\x82\xE2\x82\xE8\x92\xBC\x82\xB5\tCtrl+Y"},  // やり直し\tCtrl+Y
    {MenuRow::Item, 32816, "\x8D\xC0\x95W/\x94\xCD\x88\xCD\x83h\x83\x89\x83\x62\x83O\x82\xC5\x83}\x83\x45\x83X\x82\xF0\x31/4\x82\xCC\x8A\xB4\x93x\x82\xC5\x8F\x88\x97\x9D\x82\xB7\x82\xE9ON/OFF\tE(\x83x\x83N\x83^\x95\xD2\x8FW\x8E\x9E)"},  // 座標/範囲ドラッグでマウスを1/4の感度で処理するON/OFF\tE(ベクタ編集時)
    {MenuRow::Item, 32817, "\x8D\xC0\x95W/\x94\xCD\x88\xCD\x83h\x83\x89\x83\x62\x83O\x82\xC5\x83}\x83\x45\x83X\x82\xF0\x31/8\x82\xCC\x8A\xB4\x93x\x82\xC5\x8F\x88\x97\x9D\x82\xB7\x82\xE9ON/OFF\tR(\x83x\x83N\x83^\x95\xD2\x8FW\x8E\x9E)"},  // 座標/範囲ドラッグでマウスを1/8の感度で処理するON/OFF\tR(ベクタ編集時)
    {MenuRow::Item, 32847, "\x95\xCF\x8DX\x8E\x9E\x82\xC9\x89\xBC\x95`\x89\xE6\x82\xC5\x91\x80\x8D\xEC\x91\xAC\x93x\x82\xF0\x88\xDB\x8E\x9D\x82\xB7\x82\xE9\tT(\x83x\x83N\x83^\x95\xD2\x8FW\x8E\x9E)"},  // 変更時に仮描画で操作速度を維持する\tT(ベクタ編集時)
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, 32862, "\x8D\xC0\x95W\x83K\x83\x43\x83h\x82\xCC\x95\\\x8E\xA6ON/OFF\tJ"},  // 座標ガイドの表示ON/OFF\tJ
    {MenuRow::Item, 32819, "\x83x\x83N\x83g\x83\x8B\x8BO\x90\xD5\x82\xCC\x95\\\x8E\xA6ON/OFF\tK"},  // ベクトル軌跡の表示ON/OFF\tK
    {MenuRow::Item, 32820, "\x83g\x83\x8C\x81[\x83X\x89\xE6\x91\x9C\x82\xF0\x8F\xE3\x82\xC9\x95\\\x8E\xA6ON/OFF\tL"},  // トレース画像を上に表示ON/OFF\tL
    {MenuRow::Item, 32869, "\x83\x41\x83j\x83\x81\x81[\x83V\x83\x87\x83\x93\x83v\x83\x8C\x83r\x83\x85\x81[\x82\xCC\x95\\\x8E\xA6/\x94\xF1\x95\\\x8E\xA6\tQ"},  // アニメーションプレビューの表示/非表示\tQ
    {MenuRow::Item, 32870, "\x83\x41\x83j\x83\x81\x81[\x83V\x83\x87\x83\x93\x83v\x83\x8C\x83r\x83\x85\x81[\x82\xCC\x90\xDD\x92\xE8\tCtrl+Q"},  // アニメーションプレビューの設定\tCtrl+Q
    {MenuRow::Item, 32888, "\x83O\x83\x8A\x83\x62\x83h\x82\xCC\x95\\\x8E\xA6/\x94\xF1\x95\\\x8E\xA6\t;"},  // グリッドの表示/非表示\t;
    {MenuRow::Item, 32890, "\x83O\x83\x8A\x83\x62\x83h\x82\xCC\x90\xDD\x92\xE8\tCtrl+;"},  // グリッドの設定\tCtrl+;
    {MenuRow::Item, 32863, "\x97\\\x91\xAA\x8BO\x90\xD5\x98g1\x82\xCC\x95\\\x8E\xA6ON/OFF\tI"},  // 予測軌跡枠1の表示ON/OFF\tI
    {MenuRow::Item, 32822, "\x97\\\x91\xAA\x8BO\x90\xD5\x98g2\x82\xCC\x95\\\x8E\xA6ON/OFF\tO"},  // 予測軌跡枠2の表示ON/OFF\tO
    {MenuRow::Item, 32823, "\x97\\\x91\xAA\x8BO\x90\xD5\x98g3\x82\xCC\x95\\\x8E\xA6ON/OFF\tP"},  // 予測軌跡枠3の表示ON/OFF\tP
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, 32824, "\x97\\\x91\xAA\x83\x82\x83\x66\x83\x8B\x31\x82\xCC\x93K\x97p\t1(\x83x\x83N\x83^\x95\xD2\x8FW\x8E\x9E)"},  // 予測モデル1の適用\t1(ベクタ編集時)
    {MenuRow::Item, 32861, "\x97\\\x91\xAA\x83\x82\x83\x66\x83\x8B\x32\x82\xCC\x93K\x97p\t2(\x83x\x83N\x83^\x95\xD2\x8FW\x8E\x9E)"},  // 予測モデル2の適用\t2(ベクタ編集時)
    {MenuRow::Item, 32826, "\x97\\\x91\xAA\x83\x82\x83\x66\x83\x8B\x33\x82\xCC\x93K\x97p\t3(\x83x\x83N\x83^\x95\xD2\x8FW\x8E\x9E)"},  // 予測モデル3の適用\t3(ベクタ編集時)
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, kFullScreen, "\x83t\x83\x8B\x83X\x83N\x83\x8A\x81[\x83\x93\x90\xD8\x82\xE8\x91\xD6\x82\xA6\tAlt+Enter"},  // フルスクリーン切り替え\tAlt+Enter
    {MenuRow::End, 0, ""},
    {MenuRow::Popup, 0, "\x83L\x81[\x83{\x81[\x83h/\x83}\x83\x45\x83X\x90\xEA\x97p\x83R\x83}\x83\x93\x83h\x82\xCC\x88\xEA\x97\x97(&C)"},  // キーボード/マウス専用コマンドの一覧(&C)
    {MenuRow::Item, 32856, "\x81\x9A\x95`\x89\xE6\x97\xCC\x88\xE6\x82\xCC\x91\x80\x8D\xEC\x81\x46"},  // ★描画領域の操作：
    {MenuRow::Item, 32829, "\x90\xD4\x8D\xC0\x95W\x82\xCC\x83}\x83\x45\x83X\x91I\x91\xF0\tA+Mouse L"},  // 赤座標のマウス選択\tA+Mouse L
    {MenuRow::Item, 32830, "\x90\xC2\x8D\xC0\x95W\x82\xCC\x83}\x83\x45\x83X\x91I\x91\xF0\tS+Mouse L"},  // 青座標のマウス選択\tS+Mouse L
    {MenuRow::Item, 32831, "\x97\xCE\x8D\xC0\x95W\x82\xCC\x83}\x83\x45\x83X\x91I\x91\xF0\tD+Mouse L"},  // 緑座標のマウス選択\tD+Mouse L
    {MenuRow::Item, 32832, "\x8E\x87\x8D\xC0\x95W\x82\xCC\x83}\x83\x45\x83X\x91I\x91\xF0\tF+Mouse L"},  // 紫座標のマウス選択\tF+Mouse L
    {MenuRow::Item, 32833, "\x90\x85\x8D\xC0\x95W\x82\xCC\x83}\x83\x45\x83X\x91I\x91\xF0\tG+Mouse L"},  // 水座標のマウス選択\tG+Mouse L
    {MenuRow::Item, 32848, "\x93\xF1\x93_\x8A\xD4\x8B\x97\x97\xA3\x8Cv\x82\xCC\x95\\\x8E\xA6/\x94\xF1\x95\\\x8E\xA6\tH"},  // 二点間距離計の表示/非表示\tH
    {MenuRow::Item, 32849, "\x93\xF1\x93_\x8A\xD4\x8B\x97\x97\xA3\x8Cv\x82\xCC\x8A\xEE\x8F\x80\x8Ew\x92\xE8\tH+Mouse L"},  // 二点間距離計の基準指定\tH+Mouse L
    {MenuRow::Item, 32872, "\x83J\x83\x62\x83g\x94\xCD\x88\xCD\x91I\x91\xF0(\x83r\x83\x62\x83g\x83}\x83\x62\x83v\x95\xD2\x8FW\x8E\x9E\x82\xCC\x82\xDD)\tShift+Mouse L"},  // カット範囲選択(ビットマップ編集時のみ)\tShift+Mouse L
    {MenuRow::Item, 32871, "\x94\xCD\x88\xCD\x91I\x91\xF0(\x83R\x83s\x81[/\x83R\x83s\x81[&&\x83y\x81[\x83X\x83g)\tCtrl+Mouse L"},  // 範囲選択(コピー/コピー&&ペースト)\tCtrl+Mouse L
    {MenuRow::Item, 32880, "\x91S\x94\xCD\x88\xCD\x91I\x91\xF0(\x83J\x83\x62\x83g/\x83r\x83\x62\x83g\x83}\x83\x62\x83v\x95\xD2\x8FW\x8E\x9E\x82\xCC\x82\xDD)\tCtrl+Shift+A"},  // 全範囲選択(カット/ビットマップ編集時のみ)\tCtrl+Shift+A
    {MenuRow::Item, 32881, "\x91S\x94\xCD\x88\xCD\x91I\x91\xF0(\x83R\x83s\x81[/\x83R\x83s\x81[&&\x83y\x81[\x83X\x83g)\tCtrl+A"},  // 全範囲選択(コピー/コピー&&ペースト)\tCtrl+A
    {MenuRow::Item, 32865, "\x8Ew\x92\xE8\x83s\x83N\x83Z\x83\x8B\x82\xCC\x90\x46\x82\xC6\x8D\\\x90\xAC\x83\x8A\x83X\x83g\x82\xF0\x95\\\x8E\xA6\tMouse R"},  // 指定ピクセルの色と構成リストを表示\tMouse R
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, 32857, "\x81\x9A\x83t\x83@\x83N\x83^\x81[\x91I\x91\xF0\x83\x8A\x83X\x83g\x95\\\x8E\xA6\x92\x86\x82\xCC\x91\x80\x8D\xEC\x81\x46"},  // ★ファクター選択リスト表示中の操作：
    {MenuRow::Item, 32836, "\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u\x82\xCC\x83t\x83@\x83N\x83^\x81[\x82\xCC\x89\xC2\x8E\x8B\x8F\xF3\x91\xD4\x90\xD8\x82\xE8\x91\xD6\x82\xA6\tV"},  // カーソル位置のファクターの可視状態切り替え\tV
    {MenuRow::Item, 32853, "\x83t\x83@\x83N\x83^\x81[\x82\xCC\x95\xA1\x90\x94\x91I\x91\xF0\tCtrl+Mouse L"},  // ファクターの複数選択\tCtrl+Mouse L
    {MenuRow::Item, 32854, "\x91I\x91\xF0\x92\x86\x82\xCC\x83t\x83@\x83N\x83^\x81[\x82\xF0\x83R\x83s\x81[\tCtrl+C"},  // 選択中のファクターをコピー\tCtrl+C
    {MenuRow::Item, 32864, "\x91I\x91\xF0\x92\x86\x82\xCC\x83t\x83@\x83N\x83^\x81[\x82\xF0\x90\xD8\x82\xE8\x8E\xE6\x82\xE8\tCtrl+X"},  // 選択中のファクターを切り取り\tCtrl+X
    {MenuRow::Item, 32855, "\x83J\x81[\x83\\\x83\x8B\x88\xCA\x92u\x82\xC9\x83t\x83@\x83N\x83^\x81[\x82\xF0\x91}\x93\xFC\x93\\\x82\xE8\x95t\x82\xAF\tCtrl+V"},  // カーソル位置にファクターを挿入貼り付け\tCtrl+V
    {MenuRow::Item, 32868, "\x83\x8A\x83X\x83g\x82\xCC\x8D\xC5\x8C\xE3\x82\xC9\x83t\x83@\x83N\x83^\x81[\x82\xF0\x93\\\x82\xE8\x95t\x82\xAF\tCtrl+Shift+V"},  // リストの最後にファクターを貼り付け\tCtrl+Shift+V
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, 32858, "\x81\x9A\x83x\x83N\x83^\x95`\x89\xE6\x83t\x83@\x83N\x83^\x81[\x95\xD2\x8FW\x92\x86\x82\xCC\x91\x80\x8D\xEC\x81\x46"},  // ★ベクタ描画ファクター編集中の操作：
    {MenuRow::Item, 32837, "\x8En\x93_\x82\xF0\x8B\xDF\x96T\x82\xCC\x92\xB8\x93_\x82\xC9\x8D\x87\x82\xED\x82\xB9\x82\xE9\tB"},  // 始点を近傍の頂点に合わせる\tB
    {MenuRow::Item, 32838, "\x8FI\x93_\x82\xF0\x8B\xDF\x96T\x82\xCC\x92\xB8\x93_\x82\xC9\x8D\x87\x82\xED\x82\xB9\x82\xE9\tN"},  // 終点を近傍の頂点に合わせる\tN
    {MenuRow::Item, 32839, "\x90\xFC\x95\xAA\x82\xF0\x8B\xDF\x96T\x82\xCC\x90\xFC\x95\xAA\x82\xC9\x8D\x87\x82\xED\x82\xB9\x82\xE9\tM"},  // 線分を近傍の線分に合わせる\tM
    {MenuRow::Item, 32840, "\x91O\x82\xCC\x90\xFC\x95\xAA\x82\xF0\x91I\x91\xF0\t<"},  // 前の線分を選択\t<
    {MenuRow::Item, 32841, "\x8E\x9F\x82\xCC\x90\xFC\x95\xAA\x82\xF0\x91I\x91\xF0\t>"},  // 次の線分を選択\t>
    {MenuRow::Item, 32842, "\x90\xFC\x95\xAA\x82\xCC\x89\xC2\x8E\x8B\x8F\xF3\x91\xD4\x90\xD8\x82\xE8\x91\xD6\x82\xA6\t/"},  // 線分の可視状態切り替え\t/
    {MenuRow::Item, 32844, "\x90\xFC\x95\xAA\x82\xF0\x91}\x93\xFC\tSpace"},  // 線分を挿入\tSpace
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, 32859, "\x81\x9A\x83I\x83u\x83W\x83\x46\x83N\x83g\x95`\x89\xE6\x83t\x83@\x83N\x83^\x81[\x95\xD2\x8FW\x92\x86\x82\xCC\x91\x80\x8D\xEC\x81\x46"},  // ★オブジェクト描画ファクター編集中の操作：
    {MenuRow::Item, 32850, "\x94\xCD\x88\xCD\x82\xF0\x91S\x88\xE6\x82\xC9\x90\xDD\x92\xE8\tM"},  // 範囲を全域に設定\tM
    {MenuRow::Item, 32852, "\x91\xE5\x82\xAB\x82\xB3\x82\xF0\x95`\x89\xE6\x82\xB7\x82\xE9\x83I\x83u\x83W\x83\x46\x83N\x83g\x82\xC9\x8D\x87\x82\xED\x82\xB9\x82\xE9\tN"},  // 大きさを描画するオブジェクトに合わせる\tN
    {MenuRow::Item, 32877, "\x93\xC7\x82\xDD\x8E\xE6\x82\xE8\x8C\xB3\x82\xCC\x91\xE5\x82\xAB\x82\xB3\x82\xF0\x93\xC7\x82\xDD\x8E\xE6\x82\xE8\x8C\xB3\x91S\x88\xE6\x82\xC9\x90\xDD\x92\xE8\tB"},  // 読み取り元の大きさを読み取り元全域に設定\tB
    {MenuRow::Item, 32876, "\x95`\x89\xE6\x8C\xB3\x82\xF0\x83O\x83\x8A\x83\x62\x83h\x91I\x91\xF0\x82\xB7\x82\xE9\tZ"},  // 描画元をグリッド選択する\tZ
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, 32882, "\x81\x9A\x83x\x83N\x83^\x83I\x83u\x83W\x83\x46\x83N\x83g\x95\xD2\x8FW\x92\x86\x82\xCC\x91\x80\x8D\xEC\x81\x46"},  // ★ベクタオブジェクト編集中の操作：
    {MenuRow::Item, 32883, "\x83I\x83u\x83W\x83\x46\x83N\x83g\x94{\x97\xA6\x82\xCC\x90\xDD\x92\xE8\tCtrl+F"},  // オブジェクト倍率の設定\tCtrl+F
    {MenuRow::Separator, 0, ""},
    {MenuRow::Item, 32873, "\x81\x9A\x83r\x83\x62\x83g\x83}\x83\x62\x83v\x95\xD2\x8FW\x92\x86\x82\xCC\x91\x80\x8D\xEC\x81\x46"},  // ★ビットマップ編集中の操作：
    {MenuRow::Item, 32896, "\x95`\x89\xE6\x83\x82\x81[\x83h\x82\xCC\x90\xD8\x91\xD6\x82\xA6\t1/2/3"},  // 描画モードの切替え\t1/2/3
    {MenuRow::Item, 32875, "\x83y\x83\x93\x90\x46\x82\xCC\x90\xD8\x91\xD6\x82\xA6\tA/S/D/F/G/Z/X/C/V/B"},  // ペン色の切替え\tA/S/D/F/G/Z/X/C/V/B
    {MenuRow::Item, 32897, "\x83y\x83\x93\x90\x46\x83X\x83\x8D\x83\x62\x83g\x82\xCC\x90\xD8\x91\xD6\x82\xA6\tE/R"},  // ペン色スロットの切替え\tE/R
    {MenuRow::Item, 32874, "\x83r\x83\x62\x83g\x83}\x83\x62\x83v\x82\xCC\x93\\\x82\xE8\x95t\x82\xAF\tCtrl+V"},  // ビットマップの貼り付け\tCtrl+V
    {MenuRow::Item, 32895, "OS\x83N\x83\x8A\x83\x62\x83v\x83{\x81[\x83h\x82\xA9\x82\xE7\x83r\x83\x62\x83g\x83}\x83\x62\x83v\x82\xF0\x93\\\x82\xE8\x95t\x82\xAF\tCtrl+Shift+V"},  // OSクリップボードからビットマップを貼り付け\tCtrl+Shift+V
    {MenuRow::Item, 32898, "\x8Ew\x92\xE8\x83s\x83N\x83Z\x83\x8B\x82\xCC\x83N\x83\x8A\x83\x41\t(Delete or T)+Mouse L"},  // 指定ピクセルのクリア\t(Delete or T)+Mouse L
    {MenuRow::End, 0, ""},
    {MenuRow::End, 0, ""},
};

// The item at a position of a top-level popup, as BuildMenu lays the rows out;
// 0 for a separator, a nested popup or no such place.
constexpr uint32_t IdAt(uint32_t popup, uint32_t position) {
    // Counts open popups the way BuildMenu does: 0 is the bar itself, 1 is inside a top-level
    // popup, 2 is inside a popup nested in it.
    int32_t depth = 0;
    // popups counts the top-level popups started so far, so the popup asked for is the current one
    // while popups equals popup + 1 (popup 0 is the first). place counts the positions taken so
    // far inside that popup.
    uint32_t popups = 0, place = 0;
    for (const MenuEntry& entry : kMainMenu) {
        // Judged before this row changes the depth, so a nested popup's own Popup row is seen at
        // depth 1 and counted, while the rows inside it (depth 2) are skipped.
        const bool inside = depth >= 1 && popups == popup + 1;
        switch (entry.row) {
            case MenuRow::Popup:
                // A popup on the bar starts a new top-level popup, and counting its positions
                // starts again from 0.
                if (depth == 0) {
                    ++popups;
                    place = 0;
                } else if (inside && depth == 1 && place++ == position) {
                    return 0;
                }
                // Every Popup row opens a level, top-level or nested, and its End row closes it
                // again.
                ++depth;
                break;
            case MenuRow::End:
                --depth;
                break;
            case MenuRow::Item:
            case MenuRow::Separator:
                // Example: in popup 0 the rows get positions New 0, Open 1, Save As 2, Save 3,
                // separator 4, Rasterize 5, separator 6, Exit 7. So IdAt(0, 5) is kFileRasterize
                // and IdAt(0, 4) is 0. In the help popup the shortcut list is position 2 and the
                // rows inside it take no positions.
                if (inside && depth == 1 && place++ == position) return entry.row == MenuRow::Item ? entry.id : 0;
                break;
        }
    }
    // Reached when the popup has fewer positions than asked or there is no such top-level popup; 0
    // never matches an item's command here, so the check fails.
    return 0;
}

// The places the program marks or grays, each with the command whose item
// must stand there.
struct MarkedItem {
    // popup is the top-level popup's index and position is counted as IdAt counts it (separators
    // and nested popups included); id is the command expected there.
    uint32_t popup, position, id;
};
// A position is checked only if it has a row here. The three apply rows at
// kApplyPredictionPosition, +1 and +2 require the three apply items to stand next to each other
// with nothing between them.
constexpr MarkedItem kMarkedItems[] = {
    {kMenuEdit, kUndoPosition, kUndo},
    {kMenuEdit, kRedoPosition, kRedo},
    {kMenuEdit, kQuarterSensitivityPosition, kToggleQuarterSensitivity},
    {kMenuEdit, kEighthSensitivityPosition, kToggleEighthSensitivity},
    {kMenuEdit, kFastDrawPosition, kToggleFastDraw},
    {kMenuEdit, kHighQualityPosition, kToggleHighQuality},
    {kMenuView, kGuidePosition, kToggleGuide},
    {kMenuView, kTrackFramePosition, kToggleTrackFrame},
    {kMenuView, kTraceOnTopPosition, kToggleTraceOnTop},
    {kMenuView, kPredictFrame1Position, kTogglePredictFrame1},
    {kMenuView, kPredictFrame2Position, kTogglePredictFrame2},
    {kMenuView, kPredictFrame3Position, kTogglePredictFrame3},
    {kMenuPrediction, kApplyPredictionPosition, kApplyPrediction1},
    {kMenuPrediction, kApplyPredictionPosition + 1, kApplyPrediction2},
    {kMenuPrediction, kApplyPredictionPosition + 2, kApplyPrediction3},
    {kMenuFile, 0, kFileNew},
    {kMenuHelp, 0, kAppAbout},
};
// constexpr so the static_assert below can run it while compiling; any single mismatch makes the
// whole check false.
constexpr bool MarkedItemsInPlace() {
    for (const MarkedItem& item : kMarkedItems)
        if (IdAt(item.popup, item.position) != item.id) return false;
    return true;
}
// Moving, adding or removing a row before a marked item shifts every later position in that popup.
// The build then stops here rather than letting calls such as ResetEditorView's EnableItem on
// kUndoPosition and kRedoPosition reach another item.
static_assert(MarkedItemsInPlace(), "a menu position of editor/EditorCommands.h does not hold its command");

// No command id stands on two items.
constexpr bool IdsAreUnique() {
    // Compares every pair of rows, only while compiling. Popups, ends and separators all carry id
    // 0 and are left out because only Item pairs are compared; the numeric ids of the shortcut
    // lists take part too.
    for (size_t i = 0; i < std::size(kMainMenu); ++i)
        for (size_t j = i + 1; j < std::size(kMainMenu); ++j)
            if (kMainMenu[i].row == MenuRow::Item && kMainMenu[j].row == MenuRow::Item &&
                kMainMenu[i].id == kMainMenu[j].id)
                return false;
    return true;
}
// OnCommand runs the first row of its command table whose id matches, so two items sharing an id
// would both run one handler; this stops the build instead.
static_assert(IdsAreUnique());

}  // namespace

// The table is a static constant, so the span stays valid for the whole run of the program.
std::span<const MenuEntry> MainMenuTable() { return kMainMenu; }

bool BuildMenu(platform::IMenuBar& bar, std::span<const MenuEntry> rows) {
    // Rises on each Popup and falls on each End, so an End with no popup open fails, and a popup
    // left open makes the result false.
    int32_t depth = 0;
    for (const MenuEntry& entry : rows) {
        bool done = false;
        switch (entry.row) {
            case MenuRow::Popup:
                // Rows that follow go into this popup until its End row.
                done = bar.BeginPopup(entry.text);
                ++depth;
                break;
            case MenuRow::End:
                // depth is tested first, so EndPopup is never called with no popup open; an
                // unmatched End makes done false and ends the build.
                done = depth > 0 && bar.EndPopup();
                --depth;
                break;
            case MenuRow::Item:
                // The id and text go to the bar as stored; the text stays in code page 932 bytes
                // with its "&" mnemonics and "\t" key part.
                done = bar.AppendItem(entry.id, entry.text);
                break;
            case MenuRow::Separator:
                done = bar.AppendSeparator();
                break;
        }
        // Stops at the first row the bar refuses; BuildMenu undoes nothing of the rows it already
        // added.
        if (!done) return false;
    }
    // Every row was accepted, but a popup that was opened and never closed still makes the result
    // false.
    return depth == 0;
}
