// A quick reader of the XML that packets are written in: an XML declaration, elements with
// attributes, character data, the five predefined entity references and character references,
// white space around the root. It passes each construct to the events as expat would, and gives
// up, before passing anything of it on, at the first construct outside that subset or in any
// doubt (comments, processing instructions, CDATA, a document type, other declarations, a
// carriage return, a character XML does not allow, bad UTF-8, mismatched tags, ...): the rest is
// then expat's to read from there (ExpatReader::Resume), and so is every message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "packet/XmlEvents.h"
#include "packet/XmlResume.h"

namespace midas::packet {

class XmlScanner {
  public:
    explicit XmlScanner(XmlEvents& events) : events_(events) {}

    // Reads data[0, size), the bytes that follow those of the calls before, and returns how many
    // it took: all but a construct cut by the end (unless `last`), or up to where it gave up.
    // With `last`, anything but a whole document makes it give up where it stopped.
    size_t Scan(const char* data, size_t size, bool last);
    bool GaveUp() const { return gaveUp_; }
    // Where the bytes taken so far leave the document.
    XmlResume Where() const;

  private:
    enum class Stage { Start, Prolog, Content, Epilog };
    enum class Step { Done, Cut, Stop };  // Stop: give up at the construct

    Step Declaration(const char* p, const char* end, const char** next);
    Step Markup(const char* p, const char* end, const char** next);
    Step StartTag(const char* p, const char* end, const char** next);
    Step EndTag(const char* p, const char* end, const char** next);
    Step Attribute(const char* p, const char* end, const char** next);
    Step Reference(const char* p, const char* end, const char** next, std::string& out);
    Step Text(const char* p, const char* end, const char** next);
    void Lines(const char* from, const char* to);

    XmlEvents& events_;
    Stage stage_ = Stage::Start;
    bool gaveUp_ = false;
    std::vector<std::string> open_;
    uint64_t line_ = 1;
    uint64_t column_ = 0;  // characters of the line before lineStart_
    const char* lineStart_ = nullptr;
    std::string tag_;                // a start tag's name and attributes, each closed by a zero
    std::vector<size_t> offsets_;    // where each of them begins in tag_
    std::vector<const char*> list_;  // and the pointers the events are given
    std::string reference_;          // the character a reference in text stands for
};

}  // namespace midas::packet
