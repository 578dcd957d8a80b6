// A store over the real engine of this build, open with the built-in fields, and helpers to fill
// it and to read a page plan.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

#include "db/ClientDataSet.h"
#include "db/EngineLoader.h"
#include "report/PagePlan.h"

class ReportTest : public ::testing::Test {
  protected:
    ReportTest();

    // Appends and posts a record; `key` and `text` are UTF-8.
    void Add(const QString& key, const QString& text = {}, bool withPicture = false);
    QString CurrentKey() const;
    // A description over several pages, pictures, and records enough for a dozen pages of the
    // entries and pictures reports.
    void AddDozenPages();

    // The names of the bands on a page, in order, with the record's number after a detail or
    // child band ("DetailBand1#1"; "#-" for no record).
    static QStringList BandsOf(const report::PlannedPage& page);

    QTemporaryDir registry;
    db::EngineLoader engine;
    std::unique_ptr<db::ClientDataSet> cdsZB;
};

// An RTF document of `paragraphs` (UTF-8 text, Windows-1250 in the bytes).
std::string Rtf(const QStringList& paragraphs);
// The standard output of `program` run with `arguments` (a poppler tool), or a test failure.
QString RunTool(const QString& program, const QStringList& arguments);
// The message of the std::runtime_error that `write` throws while the process may write no file
// beyond `bytes` bytes (the limit and the signal it raises are restored afterwards); empty when
// it throws none.
std::string FailureBeyondFileSize(size_t bytes, const std::function<void()>& write);
// A picture value: header and bitmap file of a `width` x `height` image.
std::string PictureValue(int width, int height);
