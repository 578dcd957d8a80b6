// A collection as a small web site: index.html with a letter index and every key in key order,
// each a link to its entry on the page of its first letter (so a large collection opens quickly).
// Plain HTML5 in UTF-8 with lang="cs", one style sheet inside each page, no script; pages fit a
// phone's screen.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace exchange {

class HtmlSite {
  public:
    explicit HtmlSite(std::string title) : title_(std::move(title)) {}

    // The page an entry with this key goes to, relative to the site's folder.
    static std::string PageOf(const std::string& keyUtf8);

    // Adds the next entry in key order: its key, its description as an HTML fragment and its
    // picture file relative to the site's folder (empty: none).
    void Add(const std::string& keyUtf8, const std::string& descriptionHtml,
             const std::string& picture);

    // Every page (index.html first): name relative to the folder, content.
    std::vector<std::pair<std::string, std::string>> Pages() const;

  private:
    struct Letter {
        std::string label;
        std::string body;
    };
    std::string title_;
    std::string index_;
    std::vector<std::string> order_;         // page names in order of first appearance
    std::map<std::string, Letter> letters_;  // by page name
    long long count_ = 0;
};

}  // namespace exchange
