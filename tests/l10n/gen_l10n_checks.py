#!/usr/bin/env python3
"""Feeds the catalogue generator one defective message set per kind of defect and expects it
to refuse with a message that names the file and the key. Usage: gen_l10n_checks.py <gen_l10n.py>"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = None
LANGS = ["ar", "ckb", "kmr", "en", "de"]


def good_area():
    return {
        "en": {"demoSave": "Save", "demoCount": "{count, plural, one{1 item} other{{count} items}}",
               "@demoCount": {"params": {"count": "int"}}, "demoHello": "Hello {name}",
               "@demoHello": {"params": {"name": "String"}}},
        **{l: {"demoSave": "S", "demoCount": "{count, plural, one{a} other{{count} b}}", "demoHello": "{name}!"}
           for l in LANGS if l != "en"},
    }


class GeneratorChecks(unittest.TestCase):
    def run_generator(self, areas, extra_files=None):
        """areas: {area: {lang: object}}; extra_files: {relative path: raw text}."""
        with tempfile.TemporaryDirectory() as root:
            messages = os.path.join(root, "messages")
            for area, per_lang in areas.items():
                for lang, content in per_lang.items():
                    os.makedirs(os.path.join(messages, lang), exist_ok=True)
                    with open(os.path.join(messages, lang, area + ".json"), "w", encoding="utf-8") as f:
                        json.dump(content, f, ensure_ascii=False)
            for rel, text in (extra_files or {}).items():
                path = os.path.join(messages, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            os.makedirs(messages, exist_ok=True)
            out = os.path.join(root, "out")
            r = subprocess.run([sys.executable, GENERATOR, "--messages", messages, "--out", out],
                               capture_output=True, text=True, cwd=root)
            return r.returncode, r.stderr, os.path.isdir(out)

    def expect_failure(self, areas, *fragments, extra_files=None):
        code, err, wrote = self.run_generator(areas, extra_files)
        self.assertNotEqual(code, 0, "the generator accepted a defective message set")
        self.assertFalse(wrote, "the generator wrote output despite the defect")
        for fragment in fragments:
            self.assertIn(fragment, err)

    def test_good_set_and_empty_set_are_accepted(self):
        self.assertEqual(self.run_generator({"demo": good_area()})[0], 0)
        code, err, wrote = self.run_generator({})
        self.assertEqual(code, 0, err)
        self.assertTrue(wrote)

    def test_key_missing_in_a_language(self):
        area = good_area()
        del area["kmr"]["demoHello"]
        self.expect_failure({"demo": area}, "kmr/demo.json", "\"demoHello\"", "missing")

    def test_area_file_missing_in_a_language(self):
        area = good_area()
        del area["de"]
        self.expect_failure({"demo": area}, "de/demo.json", "missing")

    def test_key_only_in_another_language(self):
        area = good_area()
        area["ar"]["demoExtra"] = "x"
        self.expect_failure({"demo": area}, "ar/demo.json", "\"demoExtra\"")

    def test_undeclared_value(self):
        area = good_area()
        area["de"]["demoHello"] = "Hallo {name} und {other}"
        self.expect_failure({"demo": area}, "de/demo.json", "\"demoHello\"", "\"other\"")
        area = good_area()
        area["en"]["demoSave"] = "Save {what}"
        self.expect_failure({"demo": area}, "en/demo.json", "\"demoSave\"", "\"what\"")

    def test_plural_without_other(self):
        area = good_area()
        area["ar"]["demoCount"] = "{count, plural, one{a} few{b}}"
        self.expect_failure({"demo": area}, "ar/demo.json", "\"demoCount\"", "other")

    def test_plural_on_a_text_value(self):
        area = good_area()
        area["ckb"]["demoHello"] = "{name, plural, one{a} other{b}}"
        self.expect_failure({"demo": area}, "ckb/demo.json", "\"demoHello\"", "int")

    def test_malformed_plural_and_placeholder(self):
        for bad in ["{count, plural, one{a} other{b}", "{count, select, one{a} other{b}}",
                    "{count, plural, lots{a} other{b}}", "{count, plural, one{a} one{b} other{c}}", "{count"]:
            area = good_area()
            area["en"]["demoCount"] = bad
            self.expect_failure({"demo": area}, "en/demo.json", "\"demoCount\"")

    def test_unresolved_alias(self):
        area = good_area()
        area["de"]["demoSave"] = {"sameAs": "demoNowhere"}
        self.expect_failure({"demo": area}, "de/demo.json", "\"demoSave\"", "demoNowhere")
        area = good_area()
        area["de"]["demoSave"] = {"sameAs": "demoHello", "lang": "fr"}
        self.expect_failure({"demo": area}, "de/demo.json", "\"demoSave\"")

    def test_alias_with_other_values(self):
        area = good_area()
        area["de"]["demoSave"] = {"sameAs": "demoHello"}
        self.expect_failure({"demo": area}, "de/demo.json", "\"demoSave\"", "other values")

    def test_cyclic_alias(self):
        area = good_area()
        area["ar"]["demoSave"] = {"sameAs": "demoSave", "lang": "de"}
        area["de"]["demoSave"] = {"sameAs": "demoSave", "lang": "ar"}
        self.expect_failure({"demo": area}, "\"demoSave\"", "circle")

    def test_key_in_two_areas(self):
        other = {l: {"demoSave": "x"} for l in LANGS}
        self.expect_failure({"demo": good_area(), "other": other}, "\"demoSave\"", "two areas")

    def test_bad_parameter_declaration(self):
        area = good_area()
        area["en"]["@demoHello"] = {"params": {"name": "double"}}
        self.expect_failure({"demo": area}, "en/demo.json", "\"demoHello\"", "double")

    def test_duplicate_key_and_invalid_json(self):
        dup = '{"demoSave": "a", "demoSave": "b", "demoCount": "x", "demoHello": "y"}'
        area = good_area()
        del area["ckb"]
        self.expect_failure({"demo": area}, "ckb/demo.json", "twice", extra_files={"ckb/demo.json": dup})
        self.expect_failure({"demo": area}, "ckb/demo.json", "JSON", extra_files={"ckb/demo.json": "{"})

    def test_reserved_key_name(self):
        area = good_area()
        for lang in LANGS:
            area[lang]["delete"] = "x"
        self.expect_failure({"demo": area}, "\"delete\"", "reserved")


if __name__ == "__main__":
    GENERATOR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
