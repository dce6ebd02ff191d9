#!/usr/bin/env python3
"""Tests of cmake/unitycheck.py on small targets written to a temporary folder:
each case is a set of sources (and headers) that can or cannot share a unity
batch, whatever their order."""

import importlib.util
import os
import tempfile
import unittest

_spec = importlib.util.spec_from_file_location("unitycheck", os.path.join(os.path.dirname(__file__), "unitycheck.py"))
unitycheck = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(unitycheck)

COLOR_H = """
namespace Lib::Paint {
namespace Mod {
constexpr int Tint = 1;
constexpr int Shade = 2;
}
}
"""

# A source that brings Mod in for one function and names its members bare.
SCHEME_CPP = """
#include "color.h"
namespace Lib::Paint {
int Scheme()
{
    using namespace Mod;
    return Tint + Shade;
}
}
"""

FIXTURES_H = """
#include <string>
namespace Fixtures {
std::string Bytes(int n);
}
"""

# (case, files, expected clash names: the names each problem line quotes)
CASES = [
    ("a file-local helper where a function's using-directive looks",
     {"color.h": COLOR_H, "scheme.cpp": SCHEME_CPP,
      "modify.cpp": "namespace Lib::Paint {\nnamespace {\nfloat Tint(float v) { return v; }\n}\n}\n"},
     ["'Tint'"]),
    ("the same helper when the function only qualifies the name",
     {"color.h": COLOR_H,
      "scheme.cpp": SCHEME_CPP.replace("Tint + Shade", "Mod::Tint"),
      "modify.cpp": "namespace Lib::Paint {\nnamespace {\nfloat Tint(float v) { return v; }\n}\n}\n"},
     []),
    ("a global helper: the directive's names are found first, in the nearer namespace",
     {"color.h": COLOR_H, "scheme.cpp": SCHEME_CPP, "modify.cpp": "static int Shade(int v) { return v; }\n"},
     []),
    ("a helper of a sibling namespace the function never looks in",
     {"color.h": COLOR_H, "scheme.cpp": SCHEME_CPP,
      "modify.cpp": "namespace Lib::Text {\nnamespace {\nint Tint() { return 0; }\n}\n}\n"},
     []),
    ("a helper of a deeper namespace: its own code finds it first",
     {"color.h": COLOR_H,
      "scheme.cpp": '#include "color.h"\nusing namespace Lib::Paint::Mod;\nint Scheme() { return Tint; }\n',
      "modify.cpp": "namespace Lib::Paint::Deep {\nnamespace {\nint Tint() { return 0; }\n}\n}\n"},
     []),
    ("a namespace-scope directive in a named namespace against a global helper",
     {"fixtures.h": FIXTURES_H,
      "records.cpp": '#include "fixtures.h"\nnamespace RecordsTest {\nusing namespace Fixtures;\n'
                     'std::string Two() { return Bytes(2); }\n}\n',
      "objects.cpp": "#include <string>\nnamespace {\nstd::string Bytes(const char* part) { return part; }\n}\n"},
     ["'Bytes'"]),
    ("a using-declaration at namespace scope against a function's directive",
     {"color.h": COLOR_H, "scheme.cpp": SCHEME_CPP,
      "other.h": "namespace Other {\nconstexpr int Tint = 3;\n}\n",
      "modify.cpp": '#include "other.h"\nnamespace Lib::Paint {\nusing Other::Tint;\n}\n'},
     ["'Tint'"]),
    ("two sources with one file-local name",
     {"a.cpp": "namespace {\nint Scale() { return 1; }\n}\n", "b.cpp": "static int Scale() { return 2; }\n"},
     ["'Scale'"]),
    ("a header's macro undefined by one source, and a default a source gives one",
     {"config.h": "#define LIB_CHECKS 1\n#define LIB_LEVEL 2\n",
      "a.cpp": '#include "config.h"\n#undef LIB_CHECKS\nint A() { return 0; }\n',
      "b.cpp": '#include "config.h"\n#ifndef LIB_LEVEL\n#define LIB_LEVEL 1\n#endif\nint B() { return LIB_LEVEL; }\n'},
     ["LIB_CHECKS"]),
    ("a macro left defined, and one undefined at the end",
     {"a.cpp": "#define LEFT_OVER 1\n#define CLEANED 2\nint A() { return LEFT_OVER + CLEANED; }\n#undef CLEANED\n",
      "b.cpp": "int B() { return 0; }\n"},
     ["LEFT_OVER"]),
]


class UnityCheckTest(unittest.TestCase):
    def run_case(self, files):
        with tempfile.TemporaryDirectory() as root:
            for name, text in files.items():
                with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                    f.write(text)
            sources = [os.path.join(root, name) for name in sorted(files) if name.endswith(".cpp")]
            unitycheck._scans.clear()
            forward = unitycheck.check("target", sources, root)
            unitycheck._scans.clear()
            backward = unitycheck.check("target", list(reversed(sources)), root)
            return forward, backward

    def test_cases(self):
        for case, files, expected in CASES:
            with self.subTest(case):
                forward, backward = self.run_case(files)
                # The batch order never matters.
                self.assertEqual(sorted(forward), sorted(backward))
                self.assertEqual(len(forward), len(expected), forward)
                for problem, name in zip(sorted(forward), sorted(expected)):
                    self.assertIn(name, problem)


if __name__ == "__main__":
    unittest.main()
