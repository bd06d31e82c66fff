/*
 * Loads and saves the model-list file and keeps a scoring set-up beside each model. Load empties
 * Models, reads the whole file, checks the header and parses one model per non-empty line, then
 * prepares set-ups for whatever it read. Save writes the header and one line per model through an
 * atomic file that only Commit makes visible. Setup is the single place where set-ups are made or
 * refreshed, so AddModel, ReplaceModel and PrepareAll all go through it.
 */
#include "prediction/PredictDataBase.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/containers/StrArray.h"
#include "foundation/files/AtomicFile.h"
#include "foundation/files/SFile.h"
#include "foundation/strings/UStr.h"
#include "platform/XdgPaths.h"

namespace {

// Reads the whole file into text; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, CStr_base<16384>& text) {
    CSFile file;
    if (file.Open(path, "r", IFFile::kAttributeArchive) != IFFile::kOk) return false;
    char buffer[16384];
    for (;;) {
        const uint32_t got = file.Read(buffer, sizeof buffer);
        if (got == 0) break;
        // A NUL byte ends the text, as it would for the line reader.
        text.AppendBytesN(buffer, int32_t(got));
        // A read shorter than the buffer is the end of the file, so no further Read is made.
        if (got < sizeof buffer) break;
    }
    // The status is checked after the loop, so a read error fails the whole load even when some
    // text arrived.
    const bool failed = file.m_status == IFFile::kIoFailure;
    file.Close();
    return !failed;
}

// Drops the carriage return of a CR LF line ending.
void DropCarriageReturn(CStr_base<1024>& line) {
    const int32_t length = line.GetLength();
    if (length != 0 && line.GetText()[length - 1] == '\r') line.SetLength(length - 1);
}

bool WriteModels(CAtomicFile& file, const CPredict_DataBase& database) {
    CStr_base<1024> line;
    line.Assign(kModelListHeader).Append("\n");
    // Any failed write returns before Commit, leaving the file at path as it was.
    if (file.Write(line.GetText(), uint32_t(line.GetLength())) != IFFile::kOk) return false;
    for (const FactorVectorList* model : database.Models) {
        model->Write(line);
        line.Append("\n");
        if (file.Write(line.GetText(), uint32_t(line.GetLength())) != IFFile::kOk) return false;
    }
    return file.Commit() == IFFile::kOk;
}

}  // namespace

const CPredict_ModelSetup& CPredict_DataBase::Setup(uint32_t index) {
    // Models can grow without this vector (LoadModels adds to it directly), so the vector is
    // widened here first; index must be below the model count.
    if (m_setups.size() < Models.GetCount()) m_setups.resize(Models.GetCount());
    CPredict_ModelSetup& setup = m_setups[index];
    const FactorVectorList& model = *Models.GetAt(index);
    if (!setup.Matches(model)) setup.Prepare(model);
    return setup;
}

void CPredict_DataBase::AddModel(const FactorVectorList& model) {
    Models.AddNew()->CopyFrom(model);
    Setup(Models.GetCount() - 1);
}

bool CPredict_DataBase::ReplaceModel(uint32_t index, const FactorVectorList& model) {
    if (index >= Models.GetCount()) return false;
    Models.GetAt(index)->CopyFrom(model);
    Setup(index);
    return true;
}

void CPredict_DataBase::PrepareAll() {
    // resize also drops the set-ups of models that are gone, since Load empties Models.
    m_setups.resize(Models.GetCount());
    for (uint32_t i = 0; i < Models.GetCount(); ++i) Setup(i);
}

bool CPredict_DataBase::Load(const char* path) {
    const bool loaded = LoadModels(path);
    // Whatever was read is scored from now on: prepare it here, not at the
    // first prediction.
    PrepareAll();
    return loaded;
}

bool CPredict_DataBase::LoadModels(const char* path) {
    Models.RemoveAll();
    CStr_base<16384> text;
    if (!ReadWholeFile(path, text)) return false;

    CStrArray_base<1024> lines;
    lines.Split(text.GetText(), "\n");
    CStr_base<1024>& header = *lines.GetAt(0);
    DropCarriageReturn(header);
    if (header != kModelListHeader) return false;

    CStrArray_base<1024> items;
    // Scratch arrays reused by every Parse call.
    CStrArray_base<64> vectorItems;
    for (uint32_t i = 1; i < lines.GetCount(); ++i) {
        CStr_base<1024>& line = *lines.GetAt(i);
        DropCarriageReturn(line);
        // The empty piece after the final newline is skipped here too.
        if (line.IsEmpty()) continue;
        FactorVectorList* model = Models.AddNew();
        if (!model->Parse(line.GetText(), items, vectorItems)) {
            // The model that Parse failed on is removed, so the models before it stay whole.
            Models.RemoveAt(Models.GetCount() - 1);
            return false;
        }
    }
    return true;
}

bool CPredict_DataBase::Save(const char* path) const {
    CAtomicFile file;
    if (file.Open(path, "w", IFFile::kAttributeArchive) != IFFile::kOk) return false;
    return WriteModels(file, *this);
}

bool CPredict_DataBase::SaveNew(const char* path) const {
    std::string system;
    if (!PathToSystem(path, system)) return false;
    std::error_code error;
    // symlink_status does not follow a link, so even a dangling link at path counts as something
    // there.
    const std::filesystem::file_status status = std::filesystem::symlink_status(system, error);
    // Anything at the path, or a path that cannot be looked at, is left alone.
    if (status.type() != std::filesystem::file_type::not_found) return false;
    return Save(path);
}

bool ModelListFolder(CStr_base<64>& out, bool create) {
    std::string folder;
    if (!platform::XdgDataHome(folder)) return false;
    folder.append("/").append(platform::kProgramFolderName).append("/modellist");
    // PathFromSystem turns the system path back into a stored path; the result is false when that
    // fails.
    if (create && !platform::MakeFolders(folder)) return false;
    return PathFromSystem(folder.c_str(), out);
}
