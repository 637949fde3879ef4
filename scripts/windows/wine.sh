# The Windows programs run under Wine: its prefix with the Chinese fonts, the core tests and the
# window's tests.
# shellcheck shell=bash

# A Wine prefix of our own, created once (the first start takes a while).
prepare_wine() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  "$WINE" wineboot --init >/dev/null 2>&1
  wineserver --wait
}

# run_core_tests [GoogleTest arguments...]: with the tests' HTTPS server beside them.
run_core_tests() {
  prepare_wine
  local status=0
  start_https_test_server || return 1
  (cd "$BUILD/tests" && "$WINE" core_tests.exe --gtest_brief=1 "$@") || status=$?
  stop_https_test_server
  return "$status"
}

# The HTTPS tests' server (tests/support/https_test_server.py) on this side of Wine: a Windows
# program cannot start it and read its first line, so it is started here, in a fresh folder, and
# the tests find it by TAVRIN_TEST_HTTPS_PORT and TAVRIN_TEST_HTTPS_FOLDER (the folder as Wine's
# Z: drive shows it). Its input is a pipe from this shell; closing it ends the server.
start_https_test_server() {
  local folder=$OUT/$ARCH/https-test line
  rm -rf "$folder"
  mkdir -p "$folder/root" "$folder/certs"
  coproc HTTPS_TEST_SERVER {
    exec python3 "$ROOT/tests/support/https_test_server.py" --root "$folder/root" \
      --certs "$folder/certs"
  }
  read -r line <&"${HTTPS_TEST_SERVER[0]}" || true
  case $line in
    "PORT "*) ;;
    *) echo "the HTTPS test server did not start: $line" >&2; return 1 ;;
  esac
  export TAVRIN_TEST_HTTPS_PORT=${line#PORT }
  export TAVRIN_TEST_HTTPS_FOLDER="Z:${folder//\//\\}"
}

stop_https_test_server() {
  local pid=$HTTPS_TEST_SERVER_PID
  eval "exec ${HTTPS_TEST_SERVER[1]}>&-"
  wait "$pid" || true
  unset TAVRIN_TEST_HTTPS_PORT TAVRIN_TEST_HTTPS_FOLDER
}

# The window's tests (tests/gui) under Wine in Xvfb, with the fonts a Chinese Windows has, so that
# the texts are measured as players see them.
run_gui_tests() {
  prepare_wine
  link_chinese_font
  (cd "$BUILD/tests" &&
    xvfb-run -a -s "-screen 0 800x600x24" "$WINE" gui_tests.exe --gtest_brief=1 "$@")
}

# The player's assistant's tests, the same way.
run_assistant_gui_tests() {
  prepare_wine
  link_chinese_font
  (cd "$BUILD/tests" &&
    xvfb-run -a -s "-screen 0 800x600x24" "$WINE" assistant_gui_tests.exe --gtest_brief=1 "$@")
}

# Wine's own fonts have no Chinese glyphs, and Wine links system fonts only in CJK locales. Link
# the dialog fonts to AR PL UMing CN (fonts-arphic-uming), a Song face as SimSun is behind a Chinese
# Windows. WenQuanYi Zen Hei is not used here: Debian's settings for it turn smoothing off at dialog
# sizes, and Wine's monochrome rendering of it drops strokes (正 drawn as 止, 到 as 剑).
# One regedit run (each Wine start is slow under emulation). The values are REG_MULTI_SZ, which a
# REGEDIT4 (ANSI) file spells as hex(7): the strings' bytes, each ended by a zero, then one more.
link_chinese_font() {
  local value font
  local link='uming.ttc,AR PL UMing CN'
  grep -qF "\"$link" "$WINEPREFIX/system.reg" 2>/dev/null && return 0
  value=$(printf '%s\0\0' "$link" | od -An -v -tx1 | tr -s ' \n' ',' |
    sed 's/^,//; s/,$//')
  {
    printf 'REGEDIT4\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
    for font in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI"; do
      printf '"%s"=hex(7):%s\r\n' "$font" "$value"
    done
  } >"$WINEPREFIX/drive_c/tavrin-fontlink.reg"
  "$WINE" regedit /S 'C:\tavrin-fontlink.reg'
  wineserver --wait
}
