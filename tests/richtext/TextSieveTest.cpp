// The quick test before a full search: it may let through descriptions without the text, but it
// must never turn away one whose plain text holds it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <random>

#include "richtext/PlainText.h"
#include "richtext/QtString.h"
#include "richtext/TextSieve.h"

namespace {

// The truth that the sieve is measured against: the full reader's text, searched by Qt. It has to
// fold case as the real search does, or the comparison says nothing.
bool Holds(const std::string& bytes, const QString& what, bool matchCase) {
    const QString plain = richtext::ToQString(richtext::PlainTextUtf16(bytes));
    return plain.indexOf(what, 0, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) >= 0;
}

// The sieve gets a view of the characters in `what`, not a string of its own; it lives only within
// this call, while `what` is sure to exist. QChar data is UTF-16, so the cast changes only the
// type.
bool Passes(const std::string& bytes, const QString& what, bool matchCase) {
    richtext::TextSieve sieve(
        std::u16string_view(reinterpret_cast<const char16_t*>(what.utf16()), what.size()),
        matchCase);
    return sieve.MayContain(bytes);
}

}  // namespace

TEST(TextSieveTest, TurnsAwayWhatCannotHoldTheText) {
    // The view shows "Pes a kočka", "dalšítu" and "ne" on three lines; \'e8, \'9a and \'ed are č,
    // š and í. A q stands only where nothing is shown: in the font table, in the generator group
    // and after the last brace.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Quux;}}{\\*\\generator Qq;}\\pard\\f0 "
        "Pes a ko\\'e8ka\\par dal\\'9a\\'ed{\\b tu}\\line ne}Qqq after the end";
    struct Case {
        const char* what;
        bool matchCase;
        bool passes;
    };
    const Case cases[] = {
        {"qqq", false, false},  // only in skipped groups and after the end
        {"pes", false, true},     {"pes", true, false},
        {"Pes", true, true},      {"kočka", false, true},  // accented letters stand for any letter
        {"kxčka", false, false},  {"ka dal", false, false},  // a paragraph lies between
        {"dalšítu", false, true},                            // a group boundary is no break
        {"tu ne", false, false},  {"tune", false, false},    // \line breaks
        {"par", false, false},                               // control words are no text
    };
    for (const Case& c : cases) {
        const QString what = QString::fromUtf8(c.what);
        EXPECT_EQ(Passes(rtf, what, c.matchCase), c.passes) << c.what;
        // Only a refusal is held against the full search, since letting a text through without a
        // hit is allowed.
        if (!c.passes) {
            EXPECT_FALSE(Holds(rtf, what, c.matchCase)) << c.what;
        }
    }
    // Plain bytes, \u, hidden text and a text with a line end are left to the full search.
    EXPECT_TRUE(Passes("Qq plain", QStringLiteral("zz"), false));
    EXPECT_TRUE(Passes("{\\rtf1 a\\u66?c}", QStringLiteral("zz"), false));
    EXPECT_TRUE(Passes("{\\rtf1 a{\\v hidden}c}", QStringLiteral("hid"), false));
    EXPECT_TRUE(Passes("{\\rtf1 a}", QStringLiteral("a\nb"), false));
    // Numbers and letters that the reader makes up for lists and notes are not in the bytes.
    EXPECT_TRUE(Passes("{\\rtf1 {\\*\\pn\\pnlvlbody\\pnucltr\\pnstart2{\\pntxta )}}x\\par}",
                       QStringLiteral("B"), true));
    // The reader puts the note's number 1 here, though no such digit is in the bytes.
    EXPECT_TRUE(Passes("{\\rtf1 x\\chftn y}", QStringLiteral("1"), false));
    // A list table's group holds no text, also where no list table encloses it.
    EXPECT_TRUE(Passes("{\\rtf1 ab{\\leveltext xy}cd}", QStringLiteral("bc"), false));
}

// Text written twice, in the code page and in Unicode, is seen in its Unicode version only.
TEST(TextSieveTest, FollowsTheUnicodeVersionOfTextWrittenTwice) {
    const std::string rtf =
        "{\\rtf1 a{\\upr{Qz\\par}{\\*\\ud{Kx}}}"
        "b{\\upr{Qy}{\\*\\qq{\\*\\ud Qw}}\\ud Kw}{\\*\\ud Qv}}";
    const struct {
        const char* what;
        bool passes;
    } cases[] = {
        {"akxb", true}, {"bkw", true}, {"qz", false}, {"qy", false}, {"qw", false}, {"qv", false},
    };
    for (const auto& c : cases) {
        const QString what = QString::fromUtf8(c.what);
        EXPECT_EQ(Passes(rtf, what, false), c.passes) << c.what;
        EXPECT_EQ(Holds(rtf, what, false), c.passes) << c.what;
    }
    // Hidden there, the Unicode version is hidden too: the text around it meets.
    EXPECT_TRUE(Holds("{\\rtf1 a{\\upr\\v{Q}{\\*\\ud x}}b}", QStringLiteral("ab"), false));
    EXPECT_TRUE(Passes("{\\rtf1 a{\\upr\\v{Q}{\\*\\ud x}}b}", QStringLiteral("ab"), false));
}

// Compares the sieve with the full search on each sample and on 3000 documents put together at
// random. The one outcome that fails is a hit that the sieve refused; a pass without a hit is
// fine. The two counters at the end make sure that the comparison had something to compare.
TEST(TextSieveTest, NeverTurnsAwayAHitOnSamplesOrRandomDocuments) {
    std::vector<std::string> documents;
    const QDir samples(QStringLiteral(ZB_RICHTEXT_SAMPLES));
    for (const QString& name : samples.entryList(QDir::Files)) {
        QFile file(samples.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        documents.push_back(file.readAll().toStdString());
    }
    // The pieces are joined without separators, so neighbours change each other's meaning: "\par"
    // before "x" becomes the unknown word \parx, and a lone backslash before "{" an escaped brace.
    // Broken escapes, unfinished groups and words without their blank are there on purpose.
    const char* pieces[] = {"pes ",
                            "Pes",
                            "KO",
                            "ko",
                            "q",
                            "Q",
                            "x",
                            " ",
                            "  ",
                            "a",
                            "\\'e8",
                            "\\'C8",
                            "\\'41",
                            "\\'61",
                            "\\'0d",
                            "\\'09",
                            "\\'",
                            "\\'g",
                            "\\'4",
                            "\\par ",
                            "\\par",
                            "\\line ",
                            "\\tab ",
                            "\\sect ",
                            "\\cell ",
                            "{",
                            "}",
                            "{\\b ",
                            "{\\i ",
                            "\\b0 ",
                            "\\plain ",
                            "{\\*\\foo Qx}",
                            "\\*",
                            "{\\fonttbl{\\f0 Qxa;}}",
                            "{\\colortbl;\\red1;}",
                            "{\\info{\\title QxQ}}",
                            "{\\header x}",
                            "{\\upr{Qa}{\\*\\ud{qx}}}",
                            "{\\upr ",
                            "\\upr ",
                            "{\\*\\ud ",
                            "\\ud ",
                            "\\v ",
                            "\\v0 ",
                            "\\u269?",
                            "\\uc0\\u382 ",
                            "\\u-3913 ",
                            "\\~",
                            "\\_",
                            "\\-",
                            "\\\\",
                            "\\{",
                            "\\}",
                            "\r\n",
                            "\n",
                            "\r",
                            "\t",
                            "\\\r\n",
                            "\\emdash ",
                            "\\zwj ",
                            "\\unknownword12 ",
                            "\\fs-20 ",
                            "\\f1 ",
                            "\\bin3 abc",
                            "\\bin ",
                            "\x01",
                            "\xe8",
                            "\xa0",
                            "\\ansicpg1251 ",
                            "{\\f1\\fcharset204 x;}",
                            "\\"};
    // A fixed seed, and remainders instead of a library distribution, make the same documents on
    // every run and platform, so a failure can be repeated.
    std::mt19937 rng(7);
    auto pick = [&](std::size_t n) { return std::size_t(rng() % n); };
    for (int i = 0; i < 3000; ++i) {
        // About one document in twenty is not RTF at all. The others get 1 to 30 pieces, and half
        // of them a closing brace; the tail "after q" lies outside the document only if the braces
        // before it balance.
        std::string doc = pick(20) == 0 ? "not rtf " : "{\\rtf1\\ansi ";
        const std::size_t n = 1 + pick(30);
        for (std::size_t k = 0; k < n; ++k) doc += pieces[pick(std::size(pieces))];
        if (pick(2) == 0) doc += "}";
        if (pick(4) == 0) doc += "after q";
        documents.push_back(doc);
    }
    // 1200 open groups, once around shown text and once inside a skipped group. Where nesting
    // passes the reader's limit the plain text is the bytes themselves, so the sieve must let "q"
    // and "{" through in both.
    documents.push_back(std::string(1200, '{').insert(0, "{\\rtf1 ") + "qq");
    documents.push_back(std::string(1200, '{').insert(0, "{\\rtf1 x{\\*\\qq ") + "qq");

    const QStringList words = {"q", "Q",  "x",   "pes", "PES", "ko", "a",  " ", "č", "Č",
                               "ž", "qx", "a a", "\t",  "-",   "{",  "\\", "}", "—", "ﬀ"};
    int hits = 0, turnedAway = 0;
    for (const std::string& doc : documents) {
        const QString plain = richtext::ToQString(richtext::PlainTextUtf16(doc));
        std::vector<QString> queries(words.begin(), words.end());
        // Up to six more queries are cut from the document's own text, 1 to 5 units long, so they
        // are sure to be found. An empty text gets none: pick(0) would divide by zero.
        for (int k = 0; k < 6 && !plain.isEmpty(); ++k) {
            const qsizetype from = qsizetype(pick(std::size_t(plain.size())));
            queries.push_back(plain.mid(from, 1 + qsizetype(pick(5))));
        }
        for (const QString& what : queries) {
            for (const bool matchCase : {false, true}) {
                const bool holds = Holds(doc, what, matchCase);
                const bool passes = Passes(doc, what, matchCase);
                hits += holds;
                turnedAway += !passes;
                // Reported without leaving the loop, so that one run lists every refused hit with
                // its document.
                if (holds && !passes)
                    ADD_FAILURE() << "turned away \"" << what.toStdString() << "\" (case "
                                  << matchCase << ") in " << doc;
            }
        }
    }
    // Both sides were exercised.
    EXPECT_GT(hits, 10000);
    // Without this a sieve that lets everything through would pass the test. At least 3002
    // documents with 20 words in two case modes make over 120,000 checks, so both bounds leave
    // room.
    EXPECT_GT(turnedAway, 10000);
}
