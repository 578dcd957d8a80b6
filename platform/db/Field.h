// A field of the store's open collection. Field objects are made anew each time the store opens,
// one per field of the opened collection, and are destroyed when it closes: hold a Field only
// while the store stays open (re-fetch after DataLink::ActiveChanged).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace db {

class ClientDataSet;

enum class FieldKind {
    String,         // fixed width text (the key): Windows-1250 bytes, at most `Size()` characters
    FormattedMemo,  // text blob, the bytes of an RTF document
    Graphic,        // binary blob, a picture value (see PictureValue.h)
    Memo,           // text blob without formatting
    Blob,           // other binary blob
    Other,          // a kind the engine keeps as bytes without interpreting it
};

// A field definition: what CreateDataSet makes a collection from.
struct FieldDef {
    std::string name;  // Windows-1250
    FieldKind kind;
    uint32_t size;  // width in characters for String, 0 otherwise
};

const char* FieldKindName(FieldKind kind);  // "String", "FormattedMemo", "Graphic", ...

class Field {
  public:
    Field(ClientDataSet& owner, int index, FieldDef def);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const std::string& FieldName() const { return def_.name; }
    FieldKind Kind() const { return def_.kind; }
    uint32_t Size() const { return def_.size; }
    int Index() const { return index_; }
    bool IsBlob() const { return def_.kind != FieldKind::String; }
    ClientDataSet& DataSet() const { return owner_; }

    // Whether the current record has no value here: true when no record is current; a value of
    // zero length counts as none.
    bool IsNull() const;

    // The current record's value as bytes ("" when null). For the key: Windows-1250 text.
    std::string AsString() const;
    std::string AsBytes() const { return AsString(); }
    // At most `most` bytes of the value, and the whole value's size in `size`.
    std::string AsBytesPrefix(size_t most, uint64_t* size) const;

    // Gives the current record a value, as a data-bound control does: a browsing store first goes
    // into edit state (or insert state when the collection is empty). A String field keeps only
    // its first `Size()` characters; an empty text makes it null. A blob stores the bytes as given
    // (zero length counts as null). DbError ClosedDataSet on a closed store.
    void SetAsString(std::string_view value);
    void SetBytes(std::string_view value) { SetAsString(value); }

    // Removes the value: a String field becomes null; a blob gets a value of zero length.
    void Clear();

  private:
    ClientDataSet& owner_;
    int index_;
    FieldDef def_;
};

}  // namespace db
