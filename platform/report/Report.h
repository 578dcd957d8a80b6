// A banded report over the record store: page settings, options, bands and their elements.
//
// Units are millimetres. Band positions are relative to the band's top-left corner; every band
// spans the printable width. A Report owns its bands and a Band its elements: references to them
// stay valid for the report's life.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace db {
class ClientDataSet;
}

namespace report {

enum class PaperSource { Automatic, FirstTray };

struct PageSettings {
    double widthMm = 210.0;  // A4 portrait
    double heightMm = 297.0;
    double leftMm = 10.0;
    double topMm = 10.0;
    double rightMm = 10.0;
    double bottomMm = 10.0;
    PaperSource paperSource = PaperSource::Automatic;

    double BandWidth() const { return widthMm - leftMm - rightMm; }
};

struct Options {
    bool firstPageHeader = true;  // header on page 1 too
    bool lastPageFooter = true;   // footer on the last page too
    bool printIfEmpty = true;     // an empty store gives one page with an empty detail band
};

enum class ElementKind {
    DataText,      // the field's value as one line of text
    DataPicture,   // the field's bitmap at its natural size, centred and cut at the box
    DataRichText,  // the field's RTF; grows downward and continues on the next page
    DateTime,      // short date, a blank, long time; taken when the band is placed
    PageNumber,    // text() followed by the page number
    DetailNumber,  // running number of the record in the report
    ReportTitle,   // the report's title
};

enum class Alignment { Left, CenterOnBand };

struct Element {
    std::string name;
    ElementKind kind = ElementKind::DataText;
    std::string field;  // data elements: the field's name
    QString text;       // page number: the text before the number
    double leftMm = 0, topMm = 0, widthMm = 0, heightMm = 0;  // design box
    std::optional<QFont> font;                                // none: the report's base font
    Alignment alignment = Alignment::Left;
    QColor background = Qt::white;

    bool Grows() const { return kind == ElementKind::DataRichText; }
};

enum class BandKind { PageHeader, Detail, Child, PageFooter };

class Band {
  public:
    Band(std::string name, BandKind kind, double heightMm)
        : name_(std::move(name)), kind_(kind), heightMm_(heightMm) {}

    const std::string& Name() const { return name_; }
    BandKind Kind() const { return kind_; }
    // The minimum height; a growing element makes the band taller.
    double HeightMm() const { return heightMm_; }

    // A disabled band takes no space and prints nothing; its children decide for themselves.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Runs after the band was placed for a record (printed) or passed over (disabled), before
    // its child band is considered, with the store's cursor on that record.
    using AfterPrint = std::function<void(Band& band, bool printed)>;
    void SetAfterPrint(AfterPrint handler) { afterPrint_ = std::move(handler); }
    void RunAfterPrint(bool printed) {
        if (afterPrint_) afterPrint_(*this, printed);
    }

    Element& Add(Element element);
    const std::vector<std::unique_ptr<Element>>& Elements() const { return elements_; }
    // The one element that grows (rich text), or nullptr.
    const Element* GrowingElement() const;

    Band* Child() const { return child_; }

  private:
    friend class Report;
    std::string name_;
    BandKind kind_;
    double heightMm_;
    bool enabled_ = true;
    AfterPrint afterPrint_;
    std::vector<std::unique_ptr<Element>> elements_;
    Band* child_ = nullptr;
};

class Report {
  public:
    explicit Report(db::ClientDataSet& dataSet) : dataSet_(&dataSet) {}
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Shown by report-title elements; names the preview window and the print job.
    QString title;
    PageSettings page;
    QFont baseFont{QStringLiteral("Arial"), 10};
    Options options;

    // The store the report walks.
    db::ClientDataSet& DataSet() const { return *dataSet_; }

    // Adds a band. A Child band is chained to `parent`, which must have no child yet.
    Band& AddBand(std::string name, BandKind kind, double heightMm);
    Band& AddChild(Band& parent, std::string name, double heightMm);

    Band* PageHeader() const { return Find(BandKind::PageHeader); }
    Band* Detail() const { return Find(BandKind::Detail); }
    Band* PageFooter() const { return Find(BandKind::PageFooter); }
    const std::vector<std::unique_ptr<Band>>& Bands() const { return bands_; }

  private:
    Band* Find(BandKind kind) const;

    db::ClientDataSet* dataSet_;
    std::vector<std::unique_ptr<Band>> bands_;
};

}  // namespace report
