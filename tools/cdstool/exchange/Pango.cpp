/*
 * Rewrites Pango markup as HTML in one pass over the text. PangoToHtml copies most characters and
 * tags through, and hands the attributes of span and font tags to StyleOf, which splits them into
 * names and values; CssOf then gives the CSS for each pair. Unknown attributes yield nothing, so
 * they vanish without an error. No state is kept between calls, and tags are not checked for
 * balance.
 */
#include "Pango.h"

#include <cctype>
#include <cstdlib>

namespace exchange {
namespace {

std::string CssOf(std::string_view name, std::string_view value) {
    const std::string v(value);
    if (name == "foreground" || name == "fgcolor" || name == "color") return "color:" + v + ";";
    if (name == "background" || name == "bgcolor") return "background-color:" + v + ";";
    if (name == "face" || name == "font_family" || name == "font-family")
        return "font-family:'" + v + "';";
    // Three names count as bold; other words read as 0 through atoi and so become normal, while
    // numbers are bold from 600 up.
    if (name == "weight")
        return v == "bold" || v == "heavy" || v == "ultrabold" || std::atoi(v.c_str()) >= 600
                   ? "font-weight:bold;"
                   : "font-weight:normal;";
    if (name == "style" || name == "font_style") return v == "normal" ? "" : "font-style:italic;";
    if (name == "underline") return v == "none" ? "" : "text-decoration:underline;";
    if (name == "strikethrough") return v == "true" ? "text-decoration:line-through;" : "";
    // A size of 12288 is divided by 1024 and gives 12.000000pt.
    if (name == "size" || name == "font_size") {
        // A number is in 1024ths of a point (Pango units); a name or a CSS size passes as it is.
        if (!v.empty() && std::isdigit(static_cast<unsigned char>(v[0])))
            return "font-size:" + std::to_string(std::atol(v.c_str()) / 1024.0) + "pt;";
        if (v.find("pt") != std::string::npos) return "font-size:" + v + ";";
        return "font-size:" + v + ";";
    }
    return "";
}

// Attributes of a start tag's text (after its name), as CSS.
std::string StyleOf(std::string_view attrs) {
    std::string css;
    std::size_t i = 0;
    while (i < attrs.size()) {
        while (i < attrs.size() && !std::isalpha(static_cast<unsigned char>(attrs[i]))) ++i;
        const std::size_t nameStart = i;
        while (i < attrs.size() && (std::isalnum(static_cast<unsigned char>(attrs[i])) ||
                                    attrs[i] == '_' || attrs[i] == '-'))
            ++i;
        const std::string_view name = attrs.substr(nameStart, i - nameStart);
        while (i < attrs.size() && attrs[i] == ' ') ++i;
        // A name without a value is passed over; the loop goes on from the character that follows
        // it.
        if (i >= attrs.size() || attrs[i] != '=') continue;
        ++i;
        while (i < attrs.size() && attrs[i] == ' ') ++i;
        if (i >= attrs.size()) break;
        const char quote = attrs[i];
        std::string_view value;
        if (quote == '"' || quote == '\'') {
            const std::size_t end = attrs.find(quote, i + 1);
            value = attrs.substr(
                i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
            i = end == std::string_view::npos ? attrs.size() : end + 1;
        } else {
            const std::size_t start = i;
            while (i < attrs.size() && attrs[i] != ' ') ++i;
            value = attrs.substr(start, i - start);
        }
        // Quotes and angle brackets in a value would end the attribute written below.
        if (value.find_first_of("\"'<>;") != std::string_view::npos) continue;
        // Semicolons were refused above as well, since one would start another declaration.
        css += CssOf(name, value);
    }
    return css;
}

}  // namespace

std::string PangoToHtml(std::string_view markup) {
    std::string out;
    out.reserve(markup.size() + markup.size() / 8);
    std::size_t i = 0;
    while (i < markup.size()) {
        const char c = markup[i];
        if (c == '\n') {
            out += "<br>";
            ++i;
            continue;
        }
        // Entities in the markup are HTML entities too, so an ampersand is copied, not escaped
        // again.
        if (c != '<') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t close = markup.find('>', i);
        // With no closing bracket after it the character starts no tag, so it is escaped and the
        // text goes on.
        if (close == std::string_view::npos) {
            out += "&lt;";
            ++i;
            continue;
        }
        const std::string_view tag = markup.substr(i + 1, close - i - 1);
        std::size_t nameEnd = 0;
        while (nameEnd < tag.size() && std::isalpha(static_cast<unsigned char>(tag[nameEnd])))
            ++nameEnd;
        const std::string_view name = tag.substr(0, nameEnd);
        if (name == "span" || name == "font") {
            out += "<span style=\"" + StyleOf(tag.substr(nameEnd)) + "\">";
        } else if (tag == "/font") {
            // A font tag was opened as a span, so its end must close a span; the end tag of a span
            // needs no change and is copied below.
            out += "</span>";
        } else {
            out.append(markup.substr(i, close - i + 1));
        }
        i = close + 1;
    }
    return out;
}

}  // namespace exchange
