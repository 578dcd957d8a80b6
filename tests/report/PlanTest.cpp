// Page plans of the program's three layouts: which band of which record lands where.
#include <QStringList>

#include "ReportFixture.h"
#include "Unit5Layout.h"
#include "Unit6Layout.h"
#include "Unit7Layout.h"
#include "db/BuiltInSchema.h"
#include "report/LayoutPass.h"
#include "report/RichTextLayout.h"

namespace {

using report::PagePlan;

constexpr double kTolerance = 1e-6;

// Every band of every page lies between the top margin and the bottom margin, and nothing but
// the footer reaches below the footer's top.
void ExpectInsideBody(const report::Report& report, const PagePlan& plan) {
    const double footerTop = report.page.heightMm - report.page.bottomMm -
                             (report.PageFooter() ? report.PageFooter()->HeightMm() : 0);
    for (const auto& page : plan.pages) {
        for (const auto& placed : page.bands) {
            EXPECT_GE(placed.topMm, report.page.topMm - kTolerance);
            if (placed.band->Kind() == report::BandKind::PageFooter) {
                EXPECT_NEAR(placed.topMm, footerTop, kTolerance);
            } else {
                EXPECT_LE(placed.topMm + placed.heightMm, footerTop + kTolerance)
                    << placed.band->Name() << " on page " << page.number;
            }
        }
    }
}

TEST_F(ReportTest, KeysReportOfThreeKeysIsOnePageOfNumberedLines) {
    Add("Gama");
    Add("Alfa");
    Add("Beta");
    KeysReportLayout layout(*cdsZB);
    layout.QuickRep1.title = QStringLiteral("Seznam klíčů databáze test.cds");
    const PagePlan plan = report::LayOut(layout.QuickRep1).value();

    ASSERT_EQ(plan.pages.size(), 1u);
    EXPECT_EQ(plan.title, QStringLiteral("Seznam klíčů databáze test.cds"));
    EXPECT_EQ(BandsOf(plan.pages[0]),
              (QStringList{"PageHeaderBand1", "DetailBand1#1", "DetailBand1#2", "DetailBand1#3",
                           "PageFooterBand1"}));
    const auto& bands = plan.pages[0].bands;
    EXPECT_NEAR(bands[0].topMm, 10.0, kTolerance);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(bands[i].detailNumber, i);
        EXPECT_NEAR(bands[i].topMm, 10.0 + 10.58 + (i - 1) * 5.03, kTolerance);
    }
    EXPECT_NEAR(bands[4].topMm, 297.0 - 10.0 - 8.47, kTolerance);
    // The walk leaves the cursor on the last key.
    EXPECT_EQ(CurrentKey(), QStringLiteral("Gama"));
    EXPECT_TRUE(cdsZB->Eof());
}

TEST_F(ReportTest, EntriesReportPrintsEachDescriptionBelowItsKey) {
    Add("Beta", "Druhý popis");
    Add("Alfa", "První popis");
    EntriesReportLayout layout(*cdsZB);
    const PagePlan plan = report::LayOut(layout.QuickRep1).value();

    ASSERT_EQ(plan.pages.size(), 1u);
    EXPECT_EQ(BandsOf(plan.pages[0]),
              (QStringList{"PageHeaderBand1", "DetailBand1#1", "ChildBand1#1", "DetailBand1#2",
                           "ChildBand1#2", "PageFooterBand1"}));
    const auto& bands = plan.pages[0].bands;
    EXPECT_NEAR(bands[2].topMm, bands[1].topMm + 13.49, kTolerance);
    EXPECT_NEAR(bands[2].heightMm, 14.82, kTolerance);  // one line stays within the minimum
    EXPECT_EQ(CurrentKey(), QStringLiteral("Beta"));
}

TEST_F(ReportTest, PicturesReportLeavesNoPictureSpaceForAnEntryWithoutPicture) {
    Add("Alfa", "s obrázkem", true);
    Add("Beta", "bez obrázku", false);
    Add("Gama", "zase s obrázkem", true);
    PicturesReportLayout layout(*cdsZB);
    const PagePlan plan = report::LayOut(layout.QuickRep1).value();

    ASSERT_EQ(plan.pages.size(), 1u);
    // One page only, so it is the last and carries no footer.
    EXPECT_EQ(BandsOf(plan.pages[0]),
              (QStringList{"DetailBand1#1", "ChildBand1#1", "ChildBand2#1", "DetailBand1#2",
                           "ChildBand2#2", "DetailBand1#3", "ChildBand1#3", "ChildBand2#3"}));
    const auto& bands = plan.pages[0].bands;
    EXPECT_NEAR(bands[0].topMm, 12.7, kTolerance);
    EXPECT_NEAR(bands[4].topMm, bands[3].topMm + 10.85, kTolerance);
    // The band keeps the state of the last record after the report.
    EXPECT_TRUE(layout.ChildBand1.Enabled());
}

TEST_F(ReportTest, PicturesReportOverSeveralPagesHasNoFooterOnTheLastPage) {
    for (int i = 0; i < 10; ++i) Add(QStringLiteral("Klíč %1").arg(i), "popis", true);
    PicturesReportLayout layout(*cdsZB);
    const PagePlan plan = report::LayOut(layout.QuickRep1).value();

    // 261.02 mm of body a page; key, picture and description are fitted one by one, so the
    // fourth key ends page 1 and its picture begins page 2.
    ASSERT_EQ(plan.pages.size(), 3u);
    for (const auto& page : plan.pages) {
        const bool last = page.number == 3;
        EXPECT_EQ(BandsOf(page).contains("PageFooterBand1"), !last) << "page " << page.number;
    }
    EXPECT_EQ(BandsOf(plan.pages[0]).mid(9), (QStringList{"DetailBand1#4", "PageFooterBand1"}));
    EXPECT_EQ(BandsOf(plan.pages[1]).first(), "ChildBand1#4");
    ExpectInsideBody(layout.QuickRep1, plan);
    EXPECT_EQ(CurrentKey(), QStringLiteral("Klíč 9"));
}

TEST_F(ReportTest, BandsThatDoNotFitGoToTheNextPage) {
    for (int i = 0; i < 120; ++i) Add(QStringLiteral("K%1").arg(i, 3, 10, QChar(u'0')));
    KeysReportLayout layout(*cdsZB);
    const PagePlan plan = report::LayOut(layout.QuickRep1).value();

    // 257.95 mm of body, 5.03 mm a line: 51 lines a page, header and footer on every page.
    ASSERT_EQ(plan.pages.size(), 3u);
    for (const auto& page : plan.pages) {
        const QStringList bands = BandsOf(page);
        EXPECT_EQ(bands.first(), "PageHeaderBand1");
        EXPECT_EQ(bands.last(), "PageFooterBand1");
        EXPECT_EQ(bands.count(), page.number == 3 ? 18 + 2 : 51 + 2);
    }
    EXPECT_EQ(plan.pages[1].bands[1].detailNumber, 52);
    ExpectInsideBody(layout.QuickRep1, plan);
}

TEST_F(ReportTest, EmptyStore) {
    {
        KeysReportLayout keys(*cdsZB);
        const PagePlan plan = report::LayOut(keys.QuickRep1).value();
        ASSERT_EQ(plan.pages.size(), 1u);
        EXPECT_EQ(BandsOf(plan.pages[0]),
                  (QStringList{"PageHeaderBand1", "DetailBand1#-", "PageFooterBand1"}));
        EXPECT_EQ(plan.pages[0].bands[1].detailNumber, 0);
    }
    {
        EntriesReportLayout entries(*cdsZB);
        const PagePlan plan = report::LayOut(entries.QuickRep1).value();
        ASSERT_EQ(plan.pages.size(), 1u);
        EXPECT_EQ(BandsOf(plan.pages[0]),
                  (QStringList{"PageHeaderBand1", "DetailBand1#-", "PageFooterBand1"}));
    }
    {
        PicturesReportLayout pictures(*cdsZB);
        EXPECT_TRUE(report::LayOut(pictures.QuickRep1).value().pages.empty());
    }
}

TEST_F(ReportTest, ADescriptionLongerThanAPageContinuesOnTheNextPages) {
    QStringList paragraphs;
    for (int i = 1; i <= 150; ++i) paragraphs << QStringLiteral("Řádek číslo %1").arg(i);
    Add("Alfa", "krátký");
    Add("Beta", paragraphs.join(u'\n'));
    Add("Gama", "krátký");
    EntriesReportLayout layout(*cdsZB);
    const PagePlan plan = report::LayOut(layout.QuickRep1).value();

    std::vector<report::PlacedBand> pieces;
    for (const auto& page : plan.pages)
        for (const auto& placed : page.bands)
            if (placed.band == &layout.ChildBand1 && placed.record == 1) pieces.push_back(placed);
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_FALSE(pieces.front().continuation);
    EXPECT_EQ(pieces.front().textFromMm, 0.0);
    for (size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_TRUE(pieces[i].continuation);
        // Each piece goes on where the one before stopped, at the top of the page's body.
        EXPECT_DOUBLE_EQ(pieces[i].textFromMm, pieces[i - 1].textToMm);
        EXPECT_NEAR(pieces[i].topMm, 10.0 + 10.58, kTolerance);
    }
    EXPECT_LT(pieces.back().textToMm, 0.0);
    // The key after it follows the end of the text on the same page.
    const auto& last = plan.pages.back();
    EXPECT_TRUE(BandsOf(last).contains("DetailBand1#3"));
    EXPECT_EQ(BandsOf(last).first(), "PageHeaderBand1");
    ExpectInsideBody(layout.QuickRep1, plan);
}

TEST_F(ReportTest, AStoppedPassGivesNoPlan) {
    for (int i = 0; i < 5; ++i) Add(QStringLiteral("K%1").arg(i));
    KeysReportLayout layout(*cdsZB);
    int64_t seen = 0;
    const auto plan = report::LayOut(layout.QuickRep1, [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, 5);
        seen = done;
        return done < 2;
    });
    EXPECT_FALSE(plan.has_value());
    EXPECT_EQ(seen, 2);
}

// The texts are measured ahead on other threads: the plan is the same as with none, for texts
// short and long (split across pages), records with and without pictures, and a large font.
TEST_F(ReportTest, ThePlanDoesNotDependOnTheThreadsThatMeasure) {
    for (int i = 0; i < 3000; ++i) {
        QStringList paragraphs;
        for (int p = 0; p <= (i * 7) % 5; ++p)
            paragraphs
                << QStringLiteral("Záznam %1 odstavec %2 ").arg(i).arg(p).repeated(1 + i % 9);
        if (i % 997 == 0) paragraphs << QStringList(300, QStringLiteral("řádek"));
        Add(QStringLiteral("k%1").arg(i, 5, 10, QChar(u'0')), paragraphs.join(u'\n'), i % 4 == 0);
    }
    EntriesReportLayout entries(*cdsZB);
    PicturesReportLayout pictures(*cdsZB);
    for (report::Report* report : {&entries.QuickRep1, &pictures.QuickRep1}) {
        const PagePlan alone = report::LayOut(*report, {}, 0).value();
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(threads);
            const PagePlan shared = report::LayOut(*report, {}, threads).value();
            ASSERT_EQ(shared.pages.size(), alone.pages.size());
            for (size_t p = 0; p < alone.pages.size(); ++p) {
                const auto &a = alone.pages[p].bands, &b = shared.pages[p].bands;
                ASSERT_EQ(a.size(), b.size()) << "page " << p + 1;
                for (size_t i = 0; i < a.size(); ++i) {
                    EXPECT_EQ(a[i].band, b[i].band);
                    EXPECT_EQ(a[i].record, b[i].record);
                    EXPECT_EQ(a[i].topMm, b[i].topMm);
                    EXPECT_EQ(a[i].heightMm, b[i].heightMm);
                    EXPECT_EQ(a[i].textFromMm, b[i].textFromMm);
                    EXPECT_EQ(a[i].textToMm, b[i].textToMm);
                }
            }
        }
    }
}

TEST_F(ReportTest, APendingEditIsPostedBeforeTheWalk) {
    Add("Alfa");
    Add("Beta");
    cdsZB->First();
    cdsZB->FieldByName(db::kKeyField).SetAsString("Zeta");
    KeysReportLayout layout(*cdsZB);
    const PagePlan plan = report::LayOut(layout.QuickRep1).value();
    ASSERT_EQ(plan.pages.size(), 1u);
    EXPECT_EQ(CurrentKey(), QStringLiteral("Zeta"));
    EXPECT_EQ(cdsZB->State(), db::DataSetState::Browse);
}

}  // namespace

namespace {

// The layout pass reuses one document for every description: what one text leaves behind (a
// larger font at its end, a bold run) must not change the next one's lines.
TEST(RichTextLayoutTest, AReusedDocumentLaysOutLikeAFreshOne) {
    const QFont base(QStringLiteral("Arial"), 10);
    const std::string big =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}\\f0 a "
        "{\\b tu\\'e8n\\'e9} slovo\\par \\f1\\fs48 Konec.\\par}";
    const std::string plain = Rtf({QStringLiteral("jedna dva tři čtyři pět"),
                                   QStringLiteral("šest sedm osm devět deset jedenáct")});
    QTextDocument reused;
    for (const std::string* text : {&big, &plain, &big, &plain}) {
        const report::RichTextLayout fresh(*text, base, 40);
        const report::RichTextLayout again(reused, *text, base, 40);
        EXPECT_DOUBLE_EQ(again.HeightMm(), fresh.HeightMm());
        EXPECT_EQ(again.LineBottomsMm(), fresh.LineBottomsMm());
    }
}

}  // namespace
