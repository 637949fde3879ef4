#!/usr/bin/env python3
"""Every option of every command of tavrin-doctor-cli, as the program's own --help lists them, is
named in that command's entry of the man page, so that the page cannot fall behind the option
table in cli/command_line.cpp. The commands are read from the program too: a new command without
an entry fails.
    man_options_test.py MAN_PAGE CLI
-h/--help is every command's and is described once, under OPTIONS."""
import re
import subprocess
import sys

GLOBAL = {"-h", "--help"}


def help_text(cli, *args):
    return subprocess.run([cli, *args, "--help"], check=True, capture_output=True,
                          text=True).stdout


def commands(cli):
    """The names under "Subcommands:" in the program's help."""
    names, inside = [], False
    for line in help_text(cli).splitlines():
        if line.startswith("Subcommands:"):
            inside = True
        elif inside and not line.strip():
            break
        elif inside:
            names.append(line.split()[0])
    return names


def options(cli, command):
    """Each name of each option line ("  -c,--check LIST  ..."): "-c" and "--check"."""
    found = set()
    for line in help_text(cli, command).splitlines():
        match = re.match(r"^ +(-[^ ]+)", line)
        if match:
            found.update(name for name in match.group(1).split(",") if name.startswith("-"))
    return found - GLOBAL


def plain(roff):
    """The page's words without roff's escapes: "\\-\\-check" is "--check", fonts dropped."""
    roff = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", roff)
    return roff.replace("\\-", "-").replace("\\(aq", "'")


def entries(page):
    """Each command's text in the COMMANDS section: from each ".TP" whose tag begins with the
    command's name to the next ".TP" or section; a command with several entries ("crc" and
    "crc --check", "verify" and "verify --identify") gets them all."""
    section = re.search(r"^\.SH COMMANDS\n(.*?)^\.SH ", page, re.S | re.M)
    if not section:
        sys.exit("FAILED: the man page has no COMMANDS section")
    text = {}
    for part in re.split(r"^\.TP\n", section.group(1), flags=re.M)[1:]:
        tag = plain(part.split("\n", 1)[0])
        name = re.match(r'^\.\w+ +"?([a-z]+)', tag)
        if name:
            text[name.group(1)] = text.get(name.group(1), "") + plain(part)
    return text


def named(option, text):
    return re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text) is not None


def main():
    man_page, cli = sys.argv[1], sys.argv[2]
    with open(man_page, encoding="utf-8") as page:
        text = entries(page.read())
    failures = []
    names = commands(cli)
    if not names:
        failures.append("the program's --help lists no command")
    for command in names:
        if command not in text:
            failures.append(f"{command}: no entry in the man page's COMMANDS section")
            continue
        for option in sorted(options(cli, command)):
            if not named(option, text[command]):
                failures.append(f"{command}: {option} is not named in its man page entry")
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print(f"man page: the options of {len(names)} commands are all named")


main()
