#!/usr/bin/env python3
"""memory_within_the_cap.py FORM_PREVIEW

No description within form_preview's 64 MiB cap takes more than a gigabyte:
the descriptions that cost the most for their size (the most components,
the most stored values, the component with the largest JSON, a caption of
control characters that JSON writes six times over, a long name repeated by
every child) each load, or are refused with their reason, with a peak
resident size below 1 GiB, measured by the kernel for each run.
"""
import os
import subprocess
import sys
import tempfile

LIMIT_KIB = 1024 * 1024  # 1 GiB, as the kernel counts ru_maxrss
MAX_COMPONENTS = 100000
MAX_VALUES = 2000000


def window(body):
    return "TForm1 Form1 {\n  Width = 480\n  Height = 320\n" + body + "}\n"


CASES = [
    # name, description, expected exit code, start of standard error
    ("serial ports at the bound", window("".join(
        "  TComPort C%d { BaudRate = br115200 }\n" % i for i in range(MAX_COMPONENTS))), 0, ""),
    ("one timer past the bound", window("".join(
        "  TTimer T%d { }\n" % i for i in range(MAX_COMPONENTS + 1))), 1,
     "EOutOfResources: A window holds at most 100000 components."),
    ("stored values at the bound", window("  Left = 1\n" * (MAX_VALUES - 2)), 0, ""),
    ("a caption of 60 MiB of control characters",
     window('  Caption = "' + "\x01" * (60 << 20) + '"\n'), 1,
     "EOutOfResources: Out of system resources: the JSON of the window passes"),
    ("a 1 MiB name repeated by 2,000 children",
     "TForm1 Form1 {\n  TGroupBox " + "N" * (1 << 20) + " {\n" +
     "".join("    TLabel L%d { }\n" % i for i in range(2000)) + "  }\n}\n", 1,
     "EOutOfResources: Out of system resources: the JSON of the window passes"),
]


def main():
    if len(sys.argv) != 2:
        print("usage: memory_within_the_cap.py FORM_PREVIEW", file=sys.stderr)
        return 2
    tool = sys.argv[1]
    failures = 0
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with tempfile.TemporaryDirectory(prefix="panels-memory.") as work:
        for name, text, code, err in CASES:
            path = os.path.join(work, "d.form")
            with open(path, "w", encoding="latin-1") as f:
                f.write(text)
            assert os.path.getsize(path) <= 64 << 20, name
            with open(os.path.join(work, "err"), "w+b") as errors:
                child = subprocess.Popen([tool, path], stdout=subprocess.DEVNULL, stderr=errors, env=env)
                _, status, usage = os.wait4(child.pid, 0)
                child.returncode = os.waitstatus_to_exitcode(status)
                errors.seek(0)
                got = errors.read().decode("utf-8", "replace")
            peak = usage.ru_maxrss
            verdict = "ok"
            if child.returncode != code or not got.startswith(err):
                verdict = "FAIL"
                print("FAIL  %s: exit code %d, %r" % (name, child.returncode, got[:300]))
            if peak >= LIMIT_KIB:
                verdict = "FAIL"
                print("FAIL  %s: %d MiB at its peak" % (name, peak // 1024))
            if verdict == "FAIL":
                failures += 1
            else:
                print("ok    %s: exit code %d, %d MiB at its peak" % (name, child.returncode, peak // 1024))
    print("%d passed, %d failed" % (len(CASES) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
