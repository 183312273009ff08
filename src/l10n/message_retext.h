#pragma once

// Says again, in another language, a text that the catalogue gave in one language: a fixed
// message becomes the same key's text, and a message with values is read back into its
// values (names, amounts, counts) and filled into the same key's text of the other language.
// Widgets built once, such as an open sheet or a notice, follow a language switch this way
// and keep everything else they hold.

#include <QString>

#include <memory>
#include <optional>

namespace tarlex {

class MessageRetext {
public:
    // The retext from language `from` to language `to` (codes of the catalogue: ar, ckb, kmr,
    // en, de); built once per pair and kept for the program's life. None for an unknown code.
    static const MessageRetext* between(const QString& from, const QString& to);

    // The text in the other language; none when the text is no message of `from` (a name the
    // user typed, a number), or reads the same in both.
    std::optional<QString> translate(const QString& text) const;

    ~MessageRetext();
    MessageRetext(const MessageRetext&) = delete;
    MessageRetext& operator=(const MessageRetext&) = delete;

    struct Data;

private:
    explicit MessageRetext(std::unique_ptr<Data> data);
    std::optional<QString> translateWhole(const QString& text) const;

    std::unique_ptr<Data> m_data;
};

} // namespace tarlex
