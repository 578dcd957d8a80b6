// List tables, old-style numbering and note marks.
#include "richtext/RtfParser.h"
#include "richtext/RtfSyntax.h"

namespace richtext::rtf {

// Turns list and numbering groups into definitions, and writes paragraph numbers and note marks
// into the text. StartsDestination clears the working fields when a group opens, NumberingWord
// fills them, and EndDestination stores them once CloseGroup has ended the group. By then state_
// is the enclosing group's again, so the numbering set by an old-style group reaches the paragraph
// around it. NumberParagraph later draws on the stored definitions, before a paragraph's first
// character or at its end. Note marks stand apart and count in footnotes_ and endnotes_.
void Parser::EndDestination(Destination destination) {
    switch (destination) {
        case Destination::List:
            return lists_.AddList(std::move(list_));
        case Destination::ListLevel:
            if (list_.levels.size() < kListLevels) list_.levels.push_back(std::move(level_));
            return;
        case Destination::LevelText:
            // The first character is the length of the text; a ';' ends the group.
            level_.text.clear();
            // With 2, 0, '.' and ';' collected, the length 2 keeps the 0 and the '.'. A length
            // beyond what was collected is cut to what is there.
            if (!collected_.empty())
                level_.text = collected_.substr(
                    1, std::min<std::size_t>(collected_[0], collected_.size() - 1));
            return;
        case Destination::ListOverride:
            return lists_.AddOverride(overrideNumber_, overrideList_);
        case Destination::OldStyleNumbering:
            oldStyle_.on = true;
            oldStyles_.push_back(std::move(oldStyle_));
            // An index, not a pointer: oldStyles_ only grows, so copies of the group state stay
            // valid when it reallocates.
            state_.numbering.oldStyle = static_cast<int>(oldStyles_.size()) - 1;
            return;
        case Destination::NumberBefore:
            oldStyle_.before = std::move(collected_);
            return;
        case Destination::NumberAfter:
            oldStyle_.after = std::move(collected_);
            return;
        default:
            return;
    }
}

void Parser::NumberingWord(WordInfo info, long long param) {
    const int value = Clamp(param, INT_MIN + 1, INT_MAX);
    switch (info.word) {
        case Word::ListId:
            // The same word names the list itself in a list group, and the list referred to in an
            // override group.
            if (state_.destination == Destination::List) list_.id = value;
            if (state_.destination == Destination::ListOverride) overrideList_ = value;
            return;
        case Word::ListOverrideNumber:
            if (state_.destination == Destination::ListOverride) overrideNumber_ = value;
            return;
        case Word::LevelFormat:
            level_.style = StyleOfLevelFormat(value);
            return;
        case Word::LevelStartAt:
            if (state_.destination == Destination::ListLevel)
                level_.startAt = Clamp(param, 0, 32767);
            return;
        case Word::LevelFollow:
            level_.follow = value;
            return;
        case Word::NumberLevelBody:
            oldStyle_.level = 0;
            oldStyle_.bullet = false;
            return;
        case Word::NumberLevelBullet:
            oldStyle_.bullet = true;
            return;
        case Word::NumberLevel:
            oldStyle_.level = Clamp(param, 1, 9);
            oldStyle_.bullet = false;
            return;
        case Word::NumberFormat:
            oldStyle_.style = static_cast<NumberStyle>(info.character);
            return;
        case Word::NumberStart:
            oldStyle_.startAt = Clamp(param, 0, 32767);
            return;
        case Word::Font:
            // Groups nested in this one inherit the font, so the bytes of a \pntxtb or \leveltext
            // group are decoded in its code page.
            state_.chars.font = Clamp(param, INT_MIN + 1, INT_MAX);
            return;
        default:
            return;
    }
}

void Parser::NoteMark() {
    if (state_.destination != Destination::Text) return;  // a version of the text not shown
    Notes& notes = NextNoteIsEndnote() ? endnotes_ : footnotes_;
    // The count advances even where Put then drops the mark as hidden, so later marks keep their
    // numbers.
    AppendText(FormatNumber(notes.start + notes.count++, notes.style));
}

bool Parser::NextNoteIsEndnote() const {
    constexpr std::string_view kNote = "\\footnote";
    // Only peeks: the parser still reads these bytes afterwards. The limit keeps the search short
    // and a distant note from deciding.
    const std::string_view ahead = tokens_.Rest().substr(0, 128);
    std::size_t p = ahead.find(kNote);
    if (p == std::string_view::npos) return false;
    p += kNote.size();
    // The control words that open the note, up to its first text or group.
    while (p < ahead.size()) {
        if (ahead[p] == ' ') {
            ++p;
            continue;
        }
        // Text, a brace, a control symbol or the end of the window ends the search. In
        // "\footnote\fs20\ftnalt" the loop passes \fs and its 20, then finds the endnote word.
        if (ahead[p] != '\\' || p + 1 >= ahead.size() || !IsLetter(ahead[p + 1])) break;
        const std::size_t start = ++p;
        while (p < ahead.size() && IsLetter(ahead[p])) ++p;
        if (ahead.substr(start, p - start) == "ftnalt") return true;
        while (p < ahead.size() && (IsDigit(ahead[p]) || ahead[p] == '-')) ++p;
    }
    return false;
}

void Parser::NumberParagraph() {
    // Set even when no number comes out, so that the paragraph is not asked again.
    numbered_ = true;
    const Numbering& numbering = state_.numbering;
    std::u16string number;
    if (lists_.Knows(numbering.listOverride)) {
        number = lists_.Next(numbering.listOverride, numbering.listLevel);
    } else if (numbering.oldStyle >= 0) {
        // EndParagraph keeps previousOldStyle_, which tells the list whether the paragraph before
        // was numbered this way too.
        number = lists_.Next(oldStyles_[static_cast<std::size_t>(numbering.oldStyle)],
                             previousOldStyle_);
        numberedOldStyle_ = true;
    }
    const bool written = std::any_of(numberText_.begin(), numberText_.end(), [](const auto& c) {
        return c.second != u' ' && c.second != u'\t' && c.second != 0x00A0 && c.second != 0x2028;
    });
    // Text written in the file wins over the computed number. A lone tab does not, but is still
    // written where there is no number to replace it.
    if (written || number.empty()) {
        for (const auto& [chars, ch] : numberText_) Emit(ch, chars);
    } else {
        // A number made from a list's texts may hold any character: a paragraph break in it
        // stays inside its paragraph, as in other text.
        for (char16_t ch : number) {
            if (ch == u'\r' || ch == u'\n' || ch == 0x2029) ch = 0x2028;
            Emit(ch, state_.chars);
        }
    }
    numberText_.clear();
}

}  // namespace richtext::rtf
