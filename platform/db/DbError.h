// The one error type of the record store. Its text is what the user sees; `code` lets callers
// that replace a message with their own (an equal key on post) tell the cases apart.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace db {

enum class ErrorCode {
    ClosedDataSet,     // "Cannot perform this operation on a closed dataset"
    OpenDataSet,       // "Cannot perform this operation on an open dataset"
    NoFieldsDefined,   // "No fields defined.  Cannot create dataset"
    EmptyDataSet,      // "Cannot perform this operation on an empty dataset"
    NotEditing,        // "Dataset not in edit or insert mode"
    MissingData,       // "Missing data provider or data packet"
    FieldNotFound,     // "Field '%s' not found"
    CannotOpenFile,    // "Cannot open file %s"
    CannotCreateFile,  // "Cannot create file %s"
    WriteFailed,       // a save whose bytes did not all reach the file
    InvalidBitmap,     // "Bitmap image is not valid"
    KeyViolation,      // a post whose key equals another record's key
    BadPacket,         // content that the engine cannot read as a collection
    EngineNotLoaded,   // "Error loading MIDAS.DLL"
    Engine,            // any other failure reported by the engine
    InvalidArgument,   // a call the store cannot serve (wrong field kind, position, ...)
};

class DbError : public std::runtime_error {
  public:
    DbError(ErrorCode code, const std::string& text) : std::runtime_error(text), code_(code) {}

    // "%s: %s" with the store's name first, as the store's own messages are shown.
    static DbError Prefixed(ErrorCode code, std::string_view storeName, std::string_view text) {
        std::string full(storeName);
        full += ": ";
        full += text;
        return DbError(code, full);
    }

    ErrorCode code() const { return code_; }

  private:
    ErrorCode code_;
};

}  // namespace db
