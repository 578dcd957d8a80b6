// A store over the real engine of this build, with the built-in fields, open and empty, seen
// through a data source; a scripted Dialogs service; and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "db/ClientDataSet.h"
#include "db/DataLink.h"
#include "db/EngineLoader.h"
#include "forms/testing/ScriptedDialogs.h"

class StoreTest : public ::testing::Test {
  protected:
    StoreTest();

    // Appends and posts a record; `picture` is a picture value, `rtf` the description bytes.
    void add(const QString& key, const std::string& rtf = {}, const std::string& picture = {});
    QString currentKey() const;
    QString keyAt(int64_t position) const;
    db::Field& field(const char* name) { return store->FieldByName(name); }

    QTemporaryDir registry;
    db::EngineLoader engine;
    std::unique_ptr<db::ClientDataSet> store;
    db::DataSource source;
    forms::ScriptedDialogs dialogs;
    int scrolls = 0;
};

// Windows-1250 bytes of a text that it can hold.
std::string cp1250(const QString& text);

// Types `text` into `widget` as key presses carrying the characters, any Unicode included.
void typeText(QWidget* widget, const QString& text);

// A bitmap file of a small image in `color`, as Qt writes it.
std::string bitmapFile(QColor color, QSize size = {5, 3});
