/*
 * Drives the record store for the measurements; openEmpty or load must come before post or find,
 * because they set the field pointers those two use.
 */
#include "StoreSide.h"

#include <stdexcept>

#include "db/BuiltInSchema.h"

namespace bench {

// engine_ is declared before store_, so it is built first and destroyed last.
StoreSide::StoreSide(const std::filesystem::path& registryRoot)
    : engine_(registryRoot, db::EngineLoader::ExecutableFolder()),
      store_(db::ClientDataSet::MakeBuiltIn(engine_, "cdsZB")) {}

void StoreSide::bindFields() {
    key_ = &store_->FieldByName(db::kKeyField);
    rtf_ = &store_->FieldByName(db::kDescriptionField);
    picture_ = &store_->FieldByName(db::kPictureField);
}

void StoreSide::openEmpty() {
    store_->Open();
    bindFields();
}

void StoreSide::post(const Entry& entry) {
    store_->Append();
    key_->SetAsString(entry.key);
    rtf_->SetBytes(entry.rtf);
    // An empty picture leaves the field as Append made it.
    if (!entry.picture.empty()) picture_->SetBytes(entry.picture);
    store_->Post();
}

void StoreSide::load(const std::string& path) {
    store_->LoadFromFile(path);
    bindFields();
}

Entry StoreSide::find(const std::string& key) {
    if (!store_->Locate(db::kKeyField, key, {}))
        throw std::runtime_error("key missing from the store: " + key);
    return Entry{key_->AsString(), rtf_->AsBytes(), picture_->AsBytes()};
}

}  // namespace bench
