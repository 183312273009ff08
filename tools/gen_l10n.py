#!/usr/bin/env python3
"""Turn the message files into the typed catalogue.

Reads <messages>/<lang>/<area>.json for the five languages and writes, into <out>/<subdir>:
  <stem>.h            the catalogue class: one member per key, the five language classes,
                      the lookup by locale and the catalogue's own list of locales;
  <stem>.cpp          the members (each a one-line call into the language's table);
  <stem>_<lang>.cpp   one table per language: all texts of the language in one literal;
  <stem>_samples.h/.cpp (with --samples) a function that calls every member with sample
                      values, for the test that looks for unfilled placeholders.

Any defect in the files (a key missing in a language, a value a text uses without its key
declaring it, a plural without "other", an alias that does not resolve, a key in two areas,
...) stops the build with a message that names the file and the key.

Python 3 standard library only.
"""

import argparse
import json
import os
import re
import sys
import unicodedata

LANGUAGES = ["ar", "ckb", "kmr", "en", "de"]        # folder order, for messages
LOOKUP_ORDER = ["ar", "ckb", "de", "en", "kmr"]     # the catalogue's own list and lookup order
PLURAL_RULES = {"ar": "arabic", "ckb": "none", "kmr": "none", "en": "oneOther", "de": "oneOther"}
PARAM_TYPES = {"String": "const QString&", "int": "int64_t", "Object": "const QString&"}
PLURAL_FORMS = ["zero", "one", "two", "few", "many", "other"]
FORM_CODES = {"zero": "z", "one": "o", "two": "t", "few": "f", "many": "m", "other": "x"}

# Codes of the compiled templates; a text may not contain them.
OP_VALUE, OP_PLURAL, OP_FORM, OP_END = "\x01", "\x02", "\x03", "\x04"
MAX_PARAMS = 28  # value indexes are written as one character from '@' on, below the backslash

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not
not_eq nullptr operator or or_eq private protected public register reinterpret_cast requires
return short signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using virtual void volatile
wchar_t while xor xor_eq emit signals slots
""".split())
RESERVED_MEMBERS = {"localeName", "supportedLocales", "of", "table"}

KEY_RE = re.compile(r"^[a-z][A-Za-z0-9]*$")
NAME_RE = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


class MessageError(Exception):
    pass


def fail(where, key, text):
    if key:
        raise MessageError(f"{where}: key \"{key}\": {text}")
    raise MessageError(f"{where}: {text}")


# ---------------------------------------------------------------------------------------------
# Reading

def read_json_object(path, where):
    def no_duplicates(pairs):
        seen = {}
        for k, v in pairs:
            if k in seen:
                fail(where, k, "stands twice in this file")
            seen[k] = v
        return seen
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f, object_pairs_hook=no_duplicates)
    except json.JSONDecodeError as e:
        fail(where, None, f"is not valid JSON: {e}")
    except UnicodeDecodeError as e:
        fail(where, None, f"is not UTF-8: {e}")
    if not isinstance(data, dict):
        fail(where, None, "must hold one JSON object")
    return data


def read_messages(root, rel_root):
    """Returns (areas in order, {lang: {area: {key: raw value}}}, English params, key -> area)."""
    langs_present = [l for l in LANGUAGES if os.path.isdir(os.path.join(root, l))]
    stray = sorted(d for d in os.listdir(root)
                   if os.path.isdir(os.path.join(root, d)) and d not in LANGUAGES) if os.path.isdir(root) else []
    if stray:
        fail(f"{rel_root}/{stray[0]}", None, "is not one of the languages " + ", ".join(LANGUAGES))
    files = {}
    for lang in LANGUAGES:
        d = os.path.join(root, lang)
        names = sorted(n for n in os.listdir(d) if n.endswith(".json")) if os.path.isdir(d) else []
        files[lang] = [n[:-5] for n in names]
    all_areas = sorted(set(a for lang in LANGUAGES for a in files[lang]))
    if not all_areas:
        return [], {l: {} for l in LANGUAGES}, {}, {}
    for lang in LANGUAGES:
        for area in all_areas:
            if area not in files[lang]:
                other = next(l for l in LANGUAGES if area in files[l])
                fail(f"{rel_root}/{lang}/{area}.json", None,
                     f"is missing (every language needs the area that {rel_root}/{other}/{area}.json has)")
    del langs_present

    for area in all_areas:
        if not re.fullmatch(r"[a-z][a-z0-9_]*", area):
            fail(f"{rel_root}/en/{area}.json", None, "area file names are snake_case")

    raw = {lang: {} for lang in LANGUAGES}
    params = {}
    key_area = {}
    for lang in ["en"] + [l for l in LANGUAGES if l != "en"]:  # English first: it defines the keys
        for area in all_areas:
            where = f"{rel_root}/{lang}/{area}.json"
            data = read_json_object(os.path.join(root, lang, f"{area}.json"), where)
            entries = {}
            for key, value in data.items():
                if key.startswith("@"):
                    if lang != "en":
                        continue  # only English declares parameters; copies elsewhere are ignored
                    target = key[1:]
                    if target not in data:
                        fail(where, key, f"describes \"{target}\", which this file does not hold")
                    params[target] = read_params(value, where, target)
                    continue
                if not KEY_RE.match(key):
                    fail(where, key, "keys are lowerCamelCase (a lower-case letter, then letters and digits)")
                if key in CPP_KEYWORDS or key in RESERVED_MEMBERS:
                    fail(where, key, "is a reserved word and cannot name a member")
                if lang == "en":
                    if key in key_area and key_area[key] != area:
                        fail(where, key, f"stands in two areas ({key_area[key]} and {area})")
                    key_area[key] = area
                else:
                    if key in key_area and key_area[key] != area:
                        fail(where, key, f"belongs to area {key_area[key]} (English), not {area}")
                    if key not in key_area:
                        fail(where, key, f"is not in {rel_root}/en/{area}.json")
                entries[key] = value
            raw[lang][area] = entries
    for lang in LANGUAGES:
        if lang == "en":
            continue
        for area in all_areas:
            for key in raw["en"][area]:
                if key not in raw[lang][area]:
                    fail(f"{rel_root}/{lang}/{area}.json", key,
                         f"is missing (English has it in {rel_root}/en/{area}.json)")
    return all_areas, raw, params, key_area


def read_params(value, where, key):
    if not isinstance(value, dict):
        fail(where, "@" + key, "must be an object")
    p = value.get("params", {})
    if not isinstance(p, dict):
        fail(where, "@" + key, "\"params\" must be an object of name to type")
    out = []
    for name, typ in p.items():
        if not re.fullmatch(NAME_RE, name):
            fail(where, key, f"parameter name \"{name}\" is not an identifier")
        if typ not in PARAM_TYPES:
            fail(where, key, f"parameter \"{name}\" has type \"{typ}\"; use String, int or Object")
        out.append((name, typ))
    if len(out) > MAX_PARAMS:
        fail(where, key, f"has more than {MAX_PARAMS} parameters")
    return out


# ---------------------------------------------------------------------------------------------
# Parsing a text:  nodes are ("lit", text) | ("arg", name) | ("plural", name, {form: nodes})

class TextParser:
    def __init__(self, text, where, key):
        self.s, self.i, self.where, self.key = text, 0, where, key

    def error(self, what):
        fail(self.where, self.key, f"{what} (at character {self.i + 1} of the text)")

    def skip_ws(self):
        while self.i < len(self.s) and self.s[self.i] in " \t\n\r":
            self.i += 1

    def name(self):
        m = NAME_RE.match(self.s, self.i)
        if not m:
            self.error("a value name is expected after \"{\"")
        self.i = m.end()
        return m.group(0)

    def sequence(self, in_form):
        nodes, lit = [], []
        while self.i < len(self.s):
            c = self.s[self.i]
            if c == "{":
                if lit:
                    nodes.append(("lit", "".join(lit)))
                    lit = []
                nodes.append(self.placeholder())
            elif c == "}" and in_form:
                break
            else:
                lit.append(c)
                self.i += 1
        if in_form and self.i >= len(self.s):
            self.error("a plural form is not closed with \"}\"")
        if lit:
            nodes.append(("lit", "".join(lit)))
        return nodes

    def placeholder(self):
        self.i += 1  # "{"
        self.skip_ws()
        name = self.name()
        self.skip_ws()
        if self.i < len(self.s) and self.s[self.i] == "}":
            self.i += 1
            return ("arg", name)
        if self.i >= len(self.s) or self.s[self.i] != ",":
            self.error(f"\"{{{name}\" must be closed with \"}}\" or continue with \", plural,\"")
        self.i += 1
        self.skip_ws()
        kind = self.name()
        if kind != "plural":
            self.error(f"\"{kind}\" is not supported; only plural is")
        self.skip_ws()
        if self.i >= len(self.s) or self.s[self.i] != ",":
            self.error("\",\" expected after \"plural\"")
        self.i += 1
        forms = {}
        while True:
            self.skip_ws()
            if self.i >= len(self.s):
                self.error("the plural is not closed with \"}\"")
            if self.s[self.i] == "}":
                self.i += 1
                break
            form = self.name()
            if form not in PLURAL_FORMS:
                self.error(f"\"{form}\" is not a plural form (zero, one, two, few, many, other)")
            if form in forms:
                self.error(f"the plural form \"{form}\" stands twice")
            self.skip_ws()
            if self.i >= len(self.s) or self.s[self.i] != "{":
                self.error(f"\"{{\" expected after the plural form \"{form}\"")
            self.i += 1
            forms[form] = self.sequence(in_form=True)
            self.i += 1  # "}"
        if "other" not in forms:
            fail(self.where, self.key, f"the plural on \"{name}\" has no \"other\" form")
        return ("plural", name, forms)


def parse_text(text, where, key):
    for c in text:
        if c in (OP_VALUE, OP_PLURAL, OP_FORM, OP_END) or (ord(c) < 0x20 and c not in "\t\n\r"):
            fail(where, key, f"the text holds the control character U+{ord(c):04X}")
    return TextParser(text, where, key).sequence(in_form=False)


def check_nodes(nodes, declared, where, key):
    types = dict(declared)
    for n in nodes:
        if n[0] == "lit":
            continue
        name = n[1]
        if name not in types:
            fail(where, key, f"the text uses the value \"{name}\", which the key does not declare"
                 + (" (declared: " + ", ".join(types) + ")" if types else " (it declares none)"))
        if n[0] == "plural":
            if types[name] != "int":
                fail(where, key, f"the plural on \"{name}\" needs an int value, not {types[name]}")
            for form in n[2].values():
                check_nodes(form, declared, where, key)


def compile_nodes(nodes, index_of):
    out = []
    for n in nodes:
        if n[0] == "lit":
            out.append(n[1])
        elif n[0] == "arg":
            out.append(OP_VALUE + chr(0x40 + index_of[n[1]]))
        else:
            out.append(OP_PLURAL + chr(0x40 + index_of[n[1]]))
            for form in PLURAL_FORMS:
                if form in n[2]:
                    out.append(OP_FORM + FORM_CODES[form] + compile_nodes(n[2][form], index_of))
            out.append(OP_END)
    return "".join(out)


# ---------------------------------------------------------------------------------------------
# Aliases and the whole catalogue


def value_kinds(declared):
    """Parameter names with "int" or "text": texts and untyped values are both inserted as text."""
    return {name: ("int" if kind == "int" else "text") for name, kind in dict(declared).items()}

def resolve(raw, params, key_area, areas, rel_root):
    """Returns {lang: {key: compiled template}} and the key order."""
    keys = [k for area in areas for k in raw["en"][area]]
    location = lambda lang, key: f"{rel_root}/{lang}/{key_area[key]}.json"
    texts = {lang: {} for lang in LANGUAGES}

    def text_of(lang, key, chain):
        if key in texts[lang]:
            return texts[lang][key]
        value = raw[lang][key_area[key]][key]
        where = location(lang, key)
        if isinstance(value, str):
            texts[lang][key] = (value, where, key)
            return texts[lang][key]
        if not isinstance(value, dict) or "sameAs" not in value or set(value) - {"sameAs", "lang"}:
            fail(where, key, "the value must be a text or {\"sameAs\": key} with an optional \"lang\"")
        target, target_lang = value["sameAs"], value.get("lang", lang)
        if target_lang not in LANGUAGES:
            fail(where, key, f"\"lang\" must be one of {', '.join(LANGUAGES)}")
        if not isinstance(target, str) or target not in key_area:
            fail(where, key, f"sameAs \"{target}\" names no key")
        if (target_lang, target) in chain:
            cycle = " -> ".join(f"{l}:{k}" for l, k in chain + [(target_lang, target)])
            fail(where, key, f"sameAs goes round in a circle ({cycle})")
        # Texts and untyped values are both inserted as text, so a borrowed text only has
        # to agree on the names and on which values are integers.
        if value_kinds(params.get(target, [])) != value_kinds(params.get(key, [])):
            fail(where, key, f"sameAs \"{target}\" has other values than this key")
        # An alias carries the place of the text it borrows, so that a fault in that text is
        # reported where it can be fixed.
        texts[lang][key] = text_of(target_lang, target, chain + [(target_lang, target)])
        return texts[lang][key]

    compiled = {lang: {} for lang in LANGUAGES}
    for lang in LANGUAGES:
        for key in keys:
            text, where, origin = text_of(lang, key, [(lang, key)])
            declared = params.get(key, [])
            nodes = parse_text(text, where, origin)
            check_nodes(nodes, declared, where, origin)
            index_of = {name: i for i, (name, _) in enumerate(declared)}
            compiled[lang][key] = compile_nodes(nodes, index_of)
    return keys, compiled


# ---------------------------------------------------------------------------------------------
# Writing C++

def utf16_len(s):
    return len(s.encode("utf-16-le")) // 2


def cpp_u16_literal(s):
    out = []
    for c in s:
        o = ord(c)
        if c == "\\":
            out.append("\\\\")
        elif c == "\"":
            out.append("\\\"")
        elif c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        elif c == "\r":
            out.append("\\r")
        elif o < 0x20:
            out.append(f"\\{o:03o}")  # always three octal digits: never runs into what follows
        elif o < 0x7F:
            out.append(c)
        elif unicodedata.category(c) in ("Cc", "Cf", "Co", "Cs", "Cn", "Zl", "Zp", "Zs"):
            out.append(f"\\u{o:04X}" if o <= 0xFFFF else f"\\U{o:08X}")
        else:
            out.append(c)
    return "u\"" + "".join(out) + "\""


def cpp_name(name):
    return name + "_" if name in CPP_KEYWORDS else name


def member_signature(cls, key, declared, qualified):
    args = ", ".join(f"{PARAM_TYPES[t]} {cpp_name(n)}" for n, t in declared)
    prefix = f"{cls}::" if qualified else ""
    return f"QString {prefix}{key}({args}) const"


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(content)
    os.replace(tmp, path)


GENERATED = "// Generated by tools/gen_l10n.py from the message files. Do not edit.\n"


def lang_class(cls, lang):
    return cls + lang[0].upper() + lang[1:]


def emit(args, areas, keys, compiled, params, key_area):
    cls, stem, inc = args.class_name, args.stem, args.include_dir
    out_dir = os.path.join(args.out, inc)
    detail = f"{cls}Tables"

    h = [GENERATED, "#pragma once\n\n",
         "#include \"l10n/message_table.h\"\n\n#include <QList>\n#include <QString>\n#include <QStringView>\n\n"
         "#include <cstdint>\n#include <optional>\n\n",
         "class QObject;\n\n" if args.scope else "",
         "namespace tarlex {\nclass AppLocalizationsDelegate;\n}\n\n" if args.scope else "",
         "namespace tarlex {\n\nclass AppLocale;\n\n",
         f"// The message catalogue of one language: one member per message key. A fixed message is a\n"
         f"// member without arguments; a message with values takes them in their declared order\n"
         f"// (String and Object values as text, int values as int64_t written in ASCII digits).\n"
         f"// A catalogue is a small immutable value (a pointer to its language's table): copy it freely.\n",
         f"class {cls} {{\npublic:\n",
         "    // The language code of the catalogue: \"ar\", \"ckb\", \"kmr\", \"en\" or \"de\".\n",
         "    QString localeName() const { return QString::fromUtf16(m_table->localeName); }\n\n",
         "    // The catalogue's own languages, language code only: ar, ckb, de, en, kmr.\n",
         "    static const QList<AppLocale>& supportedLocales();\n\n",
         "    // The message without values whose key is given (\"commonPaymentCash\"), for the tables of\n"
         "    // kinds that name their label by key; no value for any other key.\n",
         "    std::optional<QString> fixedMessage(QStringView key) const;\n\n"]
    if args.scope:
        h.append("    // The catalogue of the nearest localization scope above the context (see l10n/l10n.h);\n"
                 "    // fails when there is none, which is a programming error.\n"
                 f"    static const {cls}& of(const QObject* context);\n\n"
                 "    // The delegate through which the application root loads the catalogue (l10n/delegates.h).\n"
                 "    static const AppLocalizationsDelegate& delegate();\n\n")
    for area in areas:
        h.append(f"    // {area}\n")
        for key in raw_keys_of(area, key_area, keys):
            h.append(f"    {member_signature(cls, key, params.get(key, []), False)};\n")
        h.append("\n")
    h.append(f"protected:\n    explicit {cls}(const l10n_detail::MessageTable& table) : m_table(&table) {{}}\n\n"
             "private:\n    const l10n_detail::MessageTable* m_table;\n};\n\n")
    for lang in LOOKUP_ORDER:
        h.append(f"class {lang_class(cls, lang)} final : public {cls} {{\npublic:\n    {lang_class(cls, lang)}();\n}};\n\n")
    h.append(f"// The catalogue for the locale's language code (script and country are ignored). Throws\n"
             f"// UnsupportedLocaleError for any language other than ar, ckb, de, en and kmr.\n"
             f"{cls} lookup{cls}(const AppLocale& locale);\n\n}} // namespace tarlex\n")
    write_if_changed(os.path.join(out_dir, stem + ".h"), "".join(h))

    ids = {key: i for i, key in enumerate(keys)}
    c = [GENERATED, f"#include \"{inc}/{stem}.h\"\n\n#include \"l10n/app_locale.h\"\n#include \"l10n/unsupported_locale_error.h\"\n\n"
         "#include <algorithm>\n#include <iterator>\n\n",
         "namespace tarlex {\n\n",
         f"namespace {detail} {{\n"]
    for lang in LOOKUP_ORDER:
        c.append(f"extern const l10n_detail::MessageTable {lang};\n")
    c.append("}\n\n")
    for lang in LOOKUP_ORDER:
        c.append(f"{lang_class(cls, lang)}::{lang_class(cls, lang)}() : {cls}({detail}::{lang}) {{}}\n")
    c.append(f"\nconst QList<AppLocale>& {cls}::supportedLocales()\n{{\n    static const QList<AppLocale> locales{{"
             + ", ".join(f"AppLocale(QStringLiteral(\"{l}\"))" for l in LOOKUP_ORDER) + "};\n    return locales;\n}\n\n")
    c.append(f"{cls} lookup{cls}(const AppLocale& locale)\n{{\n    const QString& code = locale.languageCode();\n")
    for lang in LOOKUP_ORDER:
        c.append(f"    if (code == QStringView(u\"{lang}\"))\n        return {lang_class(cls, lang)}();\n")
    c.append(f"    throw UnsupportedLocaleError(QStringLiteral(\"{cls}\"), locale);\n}}\n\n")
    # Keys are ASCII identifiers, so Python's order is the order of UTF-16 code units.
    fixed_keys = sorted(k for k in keys if not params.get(k))
    c.append(f"std::optional<QString> {cls}::fixedMessage(QStringView key) const\n{{\n")
    if fixed_keys:
        c.append("    struct Entry {\n        const char16_t* key;\n        uint32_t id;\n    };\n"
                 "    static constexpr Entry kFixed[] = {\n"
                 + "".join(f"        {{ u\"{k}\", {ids[k]} }},\n" for k in fixed_keys) + "    };\n"
                 "    const auto* found = std::lower_bound(std::begin(kFixed), std::end(kFixed), key,\n"
                 "        [](const Entry& entry, QStringView wanted) { return QStringView(entry.key) < wanted; });\n"
                 "    if (found == std::end(kFixed) || QStringView(found->key) != key)\n"
                 "        return std::nullopt;\n"
                 "    return m_table->fixed(found->id);\n}\n\n")
    else:
        c.append("    (void)key;\n    return std::nullopt;\n}\n\n")
    for key in keys:
        declared = params.get(key, [])
        sig = member_signature(cls, key, declared, True)
        if not declared:
            c.append(f"{sig} {{ return m_table->fixed({ids[key]}); }}\n")
        else:
            values = ", ".join(f"l10n_detail::MessageArg({cpp_name(n)})" for n, _ in declared)
            c.append(f"{sig} {{ return m_table->format({ids[key]}, {{{values}}}); }}\n")
    c.append("\n} // namespace tarlex\n")
    write_if_changed(os.path.join(out_dir, stem + ".cpp"), "".join(c))

    for lang in LOOKUP_ORDER:
        starts, blob, body, index = {}, 0, [], []
        for key in keys:
            t = compiled[lang][key]
            if t not in starts:
                starts[t] = blob
                blob += utf16_len(t)
                body.append(f"    {cpp_u16_literal(t)} // {key}\n")
            index.append(f"{starts[t]}, {utf16_len(t)}")
        f = [GENERATED, "#include \"l10n/message_table.h\"\n\nnamespace tarlex::" + detail + " {\nnamespace {\n\n"]
        if body:
            f.append("constexpr char16_t kText[] =\n" + "".join(body) + "    ;\n\n")
            f.append("constexpr uint32_t kIndex[] = {\n" + "".join(f"    {e},\n" for e in index) + "};\n\n")
            f.append("} // namespace\n\n")
            f.append(f"extern const l10n_detail::MessageTable {lang};\n"
                     f"const l10n_detail::MessageTable {lang}{{kText, kIndex, {len(keys)}, u\"{lang}\", "
                     f"l10n_detail::PluralRules::{PLURAL_RULES[lang]}}};\n\n")
        else:
            f.append("} // namespace\n\n")
            f.append(f"extern const l10n_detail::MessageTable {lang};\n"
                     f"const l10n_detail::MessageTable {lang}{{u\"\", nullptr, 0, u\"{lang}\", "
                     f"l10n_detail::PluralRules::{PLURAL_RULES[lang]}}};\n\n")
        f.append(f"}} // namespace tarlex::{detail}\n")
        write_if_changed(os.path.join(out_dir, f"{stem}_{lang}.cpp"), "".join(f))

    if args.samples:
        emit_samples(args, keys, params)


def raw_keys_of(area, key_area, keys):
    return [k for k in keys if key_area[k] == area]


SAMPLE_COUNTS = [0, 1, 2, 3, 11, 100, 102, -7, 31500]


def emit_samples(args, keys, params):
    cls, stem, inc = args.class_name, args.stem, args.include_dir
    out_dir = os.path.join(args.out, inc)
    fn = f"forEach{cls}Sample"
    h = [GENERATED, "#pragma once\n\n#include <QString>\n\n#include <functional>\n\n",
         f"namespace tarlex {{\n\nclass {cls};\n\nnamespace testing {{\n\n",
         "// Calls every member of the catalogue, those with values once per sample count (with text\n"
         "// values that themselves look like placeholders), and hands each result to the visitor.\n",
         f"void {fn}(const {cls}& l10n, const std::function<void(const char* key, const QString& text)>& visit);\n\n",
         "} // namespace testing\n} // namespace tarlex\n"]
    write_if_changed(os.path.join(out_dir, stem + "_samples.h"), "".join(h))
    c = [GENERATED, f"#include \"{inc}/{stem}_samples.h\"\n\n#include \"{inc}/{stem}.h\"\n\n",
         "namespace tarlex::testing {\n\n",
         f"void {fn}(const {cls}& l10n, const std::function<void(const char* key, const QString& text)>& visit)\n{{\n",
         "    [[maybe_unused]] const int64_t counts[] = {" + ", ".join(str(n) for n in SAMPLE_COUNTS) + "};\n"]
    for key in keys:
        declared = params.get(key, [])
        if not declared:
            c.append(f"    visit(\"{key}\", l10n.{key}());\n")
            continue
        values = []
        for i, (name, typ) in enumerate(declared):
            values.append("n" if typ == "int" else f"QStringLiteral(\"{{{name}}}%{i + 1}\")")
        if any(t == "int" for _, t in declared):
            c.append(f"    for (int64_t n : counts)\n        visit(\"{key}\", l10n.{key}({', '.join(values)}));\n")
        else:
            c.append(f"    visit(\"{key}\", l10n.{key}({', '.join(values)}));\n")
    c.append("}\n\n} // namespace tarlex::testing\n")
    write_if_changed(os.path.join(out_dir, stem + "_samples.cpp"), "".join(c))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--messages", required=True, help="folder with one sub-folder per language")
    p.add_argument("--out", required=True, help="root of the generated include tree")
    p.add_argument("--include-dir", default="l10n/gen", help="folder under --out, as included")
    p.add_argument("--stem", default="app_localizations", help="file name stem")
    p.add_argument("--class-name", default="AppLocalizations")
    p.add_argument("--scope", action="store_true", help="declare the static of(context)")
    p.add_argument("--samples", action="store_true", help="also write the sample caller for tests")
    p.add_argument("--check-only", action="store_true", help="check the files, write nothing")
    args = p.parse_args()
    if not re.fullmatch(r"[A-Z][A-Za-z0-9]*", args.class_name):
        p.error("--class-name must be an UpperCamelCase identifier")
    rel_root = os.path.relpath(args.messages)
    try:
        areas, raw, params, key_area = read_messages(args.messages, rel_root)
        for key in params:
            if key not in key_area:
                fail(f"{rel_root}/en", "@" + key, "describes a key that does not exist")
        keys, compiled = resolve(raw, params, key_area, areas, rel_root)
    except MessageError as e:
        print(f"gen_l10n: error: {e}", file=sys.stderr)
        return 1
    if not args.check_only:
        emit(args, areas, keys, compiled, params, key_area)
    return 0


if __name__ == "__main__":
    sys.exit(main())
