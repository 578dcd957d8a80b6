// Files that other programs wrote, compared word by word with the words a reader sees in them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "richtext/PlainText.h"

namespace {

// Binary mode keeps line ends and code-page bytes as the producer wrote them. A missing sample
// records a failure without stopping, and the empty string returned then fails the word comparison
// too.
std::string ReadForeign(const std::string& name) {
    std::ifstream in(std::string(ZB_RICHTEXT_SAMPLES) + "/foreign/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "missing sample " << name;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Splits at blanks, tabs and line ends alike, so the producers may lay out paragraphs and list
// numbers differently and still match.
std::vector<std::string> Words(const std::string& utf8) {
    std::vector<std::string> words;
    std::istringstream in(utf8);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

struct ForeignCase {
    const char* file;
    const char* words;  // UTF-8, blank-separated
};

void PrintTo(const ForeignCase& c, std::ostream* os) {
    *os << c.file;
}

// The blank at the end matters: without it "pokračuje." and the first word of a row would join
// into one word.
constexpr const char* kFirstPart =
    "Příliš žluťoučký kůň úpěl ďábelské ódy. Odkaz na stránku nápovědy a konec. "
    "1. První 2. Druhý 3. Třetí Text pod čarou1 pokračuje. ";

class ForeignFile : public testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignFile, GivesEveryWord) {
    EXPECT_EQ(Words(richtext::PlainTextUtf8(ReadForeign(GetParam().file))),
              Words(std::string(kFirstPart) + GetParam().words));
}

INSTANTIATE_TEST_SUITE_P(
    Producers, ForeignFile,
    testing::Values(ForeignCase{"libreoffice-7.4.rtf", "Naïve café, 日本語 and 中文."},
                    ForeignCase{
                        "abiword-3.0-html.rtf",
                        "Naïve café, 日本語 and 中文. 1. Poznámka pod čarou.↩︎"},
                    ForeignCase{"abiword-3.0-docx.rtf", "Naïve café, 日本語 and 中文."},
                    ForeignCase{"pandoc-2.17.rtf", "Naïve café, 日本語 and 中文."},
                    ForeignCase{"latex2rtf-2.3.18.rtf", "Naïve café."}),
    [](const testing::TestParamInfo<ForeignCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores. Stopping at the final ".rtf"
        // rather than the first dot keeps the version: "libreoffice-7.4.rtf" becomes
        // libreoffice_7_4.
        for (const char* p = info.param.file; *p && std::string_view(p) != ".rtf"; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

}  // namespace
