/*
 * Builds the pages of a static site in memory and hands them back as name and content. Add appends
 * an article to the page of the key's first letter and a line to a shared index text; Pages then
 * wraps both in page heads and navigation. Pages reads the index lines back to see where one
 * letter gives way to the next, so the line format in Add and the parsing in Pages must change
 * together. Nothing is sorted here: entries appear in the order they were added.
 */
#include "HtmlSite.h"

#include <QList>
#include <QString>
#include <cstdio>
#include <set>

#include "HtmlText.h"

namespace exchange {
namespace {

constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:0 auto;max-width:48em;padding:0 1em;line-height:1.4}"
    "nav{position:sticky;top:0;background:#fff;padding:.5em 0;border-bottom:1px solid #ccc}"
    "nav a{display:inline-block;padding:.2em .45em;margin:.1em;text-decoration:none;"
    "border:1px solid #ccc;border-radius:.3em}"
    "ul.keys{list-style:none;padding:0;columns:14em}ul.keys li{padding:.1em 0}"
    "article{border-bottom:1px solid #eee;padding:.5em 0}article h2{margin:.3em 0}"
    "article img{max-width:100%;height:auto;display:block;margin:.3em 0}"
    ".text{white-space:pre-wrap;overflow-wrap:break-word}.text p{margin:0}";

// The letter a key is filed under: its first character in capitals, "Ch" on its own as Czech
// and Slovak file it; "#" for keys that do not begin with a letter.
QString LetterOf(const std::string& keyUtf8) {
    const QString key = QString::fromUtf8(keyUtf8.data(), qsizetype(keyUtf8.size()));
    if (key.isEmpty()) return QStringLiteral("#");
    // A letter beyond the Basic Multilingual Plane takes two UTF-16 units, so both are kept
    // together.
    const int length = key.at(0).isHighSurrogate() && key.size() > 1 ? 2 : 1;
    const QString first = key.left(length);
    if (!QChar::isLetter(first.toUcs4().value(0))) return QStringLiteral("#");
    if (key.startsWith(QStringLiteral("ch"), Qt::CaseInsensitive)) return QStringLiteral("Ch");
    const QString upper = first.toUpper();
    // Č, Ř, Š and Ž are letters of their own; other accents file a key under its plain letter,
    // as the key order does.
    if (upper == u"Č" || upper == u"Ř" || upper == u"Š" || upper == u"Ž") return upper;
    // Decomposition puts the plain letter first and its accent after it, so É becomes E plus an
    // accent and the cut leaves E.
    const QString base = upper.normalized(QString::NormalizationForm_D).left(length);
    return base.isEmpty() || !base.at(0).isLetter() ? upper : base;
}

std::string Head(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           EscapeHtmlText(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
}

}  // namespace

// Names the page by the letter's code points in hex, which keeps file names and links plain ASCII:
// Ch gives letter-43-68.html and Č gives letter-10c.html.
std::string HtmlSite::PageOf(const std::string& keyUtf8) {
    const QString letter = LetterOf(keyUtf8);
    if (letter == QStringLiteral("#")) return "letter-other.html";
    std::string name = "letter";
    for (const char32_t c : letter.toUcs4()) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "-%x", unsigned(c));
        name += hex;
    }
    return name + ".html";
}

void HtmlSite::Add(const std::string& keyUtf8, const std::string& descriptionHtml,
                   const std::string& picture) {
    const std::string page = PageOf(keyUtf8);
    auto [it, added] = letters_.try_emplace(page);
    if (added) {
        it->second.label = LetterOf(keyUtf8).toStdString();
        order_.push_back(page);
    }
    // The number runs across all pages, so ids stay unique even for equal keys: e0, e1, e2.
    const std::string id = std::to_string(count_++).insert(0, 1, 'e');
    const std::string key = EscapeHtmlText(keyUtf8);
    // One entry must stay one line, as Pages splits on the line end. EscapeHtmlText drops line
    // ends from the key and turns its quotes into entities, so a key cannot break the line or the
    // link.
    index_ += "<li><a href=\"" + page + "#" + id + "\">" + key + "</a></li>\n";
    std::string& body = it->second.body;
    body += "<article id=\"" + id + "\">\n<h2>" + key + "</h2>\n";
    if (!picture.empty()) body += "<img src=\"" + picture + "\" alt=\"" + key + "\">\n";
    // The description goes in as it is, so it must already be an HTML fragment with its text
    // escaped.
    if (!descriptionHtml.empty()) body += "<div class=\"text\">" + descriptionHtml + "</div>\n";
    body += "</article>\n";
}

std::vector<std::pair<std::string, std::string>> HtmlSite::Pages() const {
    std::string nav = "<nav>";
    for (const std::string& page : order_)
        nav += "<a href=\"" + page + "\">" + EscapeHtmlText(letters_.at(page).label) + "</a>";
    nav += "</nav>\n";
    std::vector<std::pair<std::string, std::string>> pages;
    const std::string indexNav = [&] {
        // On the index the letters lead to the letter's first key in the list below.
        std::string n = "<nav>";
        // Cutting 5 characters removes ".html"; what is left is the same id that the letter's list
        // carries below.
        for (const std::string& page : order_)
            n += "<a href=\"#" + page.substr(0, page.size() - 5) + "\">" +
                 EscapeHtmlText(letters_.at(page).label) + "</a>";
        return n + "</nav>\n";
    }();
    std::string index = Head(title_) + indexNav + "<h1>" + EscapeHtmlText(title_) + "</h1>\n";
    // The list again, with an anchor where each letter's keys begin.
    std::string list;
    std::size_t pos = 0;
    std::string lastPage;
    // An id may occur only once in a document, so when a letter's keys come back after another
    // letter's, the new list gets no id.
    std::set<std::string> anchored;
    while (pos < index_.size()) {
        const std::size_t end = index_.find('\n', pos);
        const std::string line = index_.substr(pos, end - pos);
        // The 6 is the length of the searched text, so the page name runs from there to the first
        // "#", which page names never contain.
        const std::size_t href = line.find("href=\"") + 6;
        const std::string page = line.substr(href, line.find('#', href) - href);
        if (page != lastPage && !list.empty()) list += "</ul>\n";
        if (page != lastPage)
            list += anchored.insert(page).second
                        ? "<ul class=\"keys\" id=\"" + page.substr(0, page.size() - 5) + "\">\n"
                        : std::string("<ul class=\"keys\">\n");
        lastPage = page;
        list += line + "\n";
        pos = end + 1;
    }
    if (!list.empty()) list += "</ul>\n";
    pages.emplace_back("index.html", index + list + "</body>\n</html>\n");
    for (const std::string& page : order_) {
        const Letter& letter = letters_.at(page);
        pages.emplace_back(page, Head(title_ + " – " + letter.label) + nav +
                                     "<p><a href=\"index.html\">" + EscapeHtmlText(title_) +
                                     "</a></p>\n<h1>" + EscapeHtmlText(letter.label) + "</h1>\n" +
                                     letter.body + "</body>\n</html>\n");
    }
    return pages;
}

}  // namespace exchange
