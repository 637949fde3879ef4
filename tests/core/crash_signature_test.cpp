// The crash signature over excerpts shaped as real players' logs write crashes (Unity's Windows
// report, the Linux player's signal handler, Mono's native crash reporting, managed exceptions):
// what is kept, which handler frames are passed over, and that two machines' logs of one crash
// sign alike while different crashes do not.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "diagnose/analysis.h"
#include "diagnose/crash_signature.h"

namespace {

using diagnose::CrashKind;
using diagnose::CrashSignature;
using diagnose::CrashSignatureOf;

struct SignatureCase {
  const char* name;
  std::string log;
  CrashKind kind;
  std::string cause;
  std::string module;
  std::vector<std::string> frames;
  std::uint64_t line;
};

// Unity 2019's Windows report (rimworld-rx570-oom-crash.log's shape): the module list, then the
// stack from the faulting frame.
const std::string kWindowsReport =
    "Crash!!!\n"
    "SymInit: Symbol-SearchPath: '.;C:\\Games\\RimWorld', symOptions: 534, UserName: 'joe'\n"
    "OS-Version: 10.0.0\n"
    "C:\\Games\\RimWorld\\UnityPlayer.dll:UnityPlayer.dll (00007FF98A580000), size: 27037696 "
    "(result: 0), SymType: '-deferred-', PDB: '', fileVersion: 2019.4.30.51345\n"
    "\n"
    "========== OUTPUTTING STACK TRACE ==================\n"
    "\n"
    "0x00007FF98B3542BB (UnityPlayer) UnityMain\n"
    "0x00007FF98B353DCA (UnityPlayer) UnityMain\n"
    "0x00007FF98AB0F202 (UnityPlayer) UnityMain\n"
    "0x00007FF98AB0D0CE (UnityPlayer) UnityMain\n"
    "========== END OF STACKTRACE ===========\n";

std::vector<SignatureCase> Cases() {
  return {
      {"windows report",
       "Initialize engine version: 2019.4.30f1\n" + kWindowsReport,
       CrashKind::kNative,
       "",
       "UnityPlayer",
       {"UnityPlayer!UnityMain", "UnityPlayer!UnityMain", "UnityPlayer!UnityMain"},
       2},
      {"windows report with the dispatcher's frame and unresolved symbols",
       "Crash!!!\n"
       "========== OUTPUTTING STACK TRACE ==================\n"
       "\n"
       "0x00007FFD6234AF28 (ntdll) KiUserExceptionDispatcher\n"
       "  ERROR: SymGetSymFromAddr64, GetLastError: 'Attempt to access invalid address.' "
       "(Address: 00007FFD0A0678AA)\n"
       "0x00007FFD0A0678AA (UnityPlayer) (function-name not available)\n"
       "0x00007FFE3B83861E (GameAssembly) il2cpp_unity_liveness_calculation_from_statics\n"
       "0x00007FF8A1B2C3D4 (mono-2.0-bdwgc) [c:\\build\\mono\\metadata\\object.c:1234] "
       "mono_runtime_invoke\n",
       CrashKind::kNative,
       "",
       "UnityPlayer",
       {"UnityPlayer", "GameAssembly!il2cpp_unity_liveness_calculation_from_statics",
        "mono-2.0-bdwgc!mono_runtime_invoke"},
       1},
      {"unity 5's report: bare addresses, offsets after symbols",
       "Crash!!!\n"
       "========== OUTPUTING STACK TRACE ==================\n"
       "\n"
       "(0x10087B67) (mono): (filename not available): mono_object_get_class + 0x7\n"
       "6CF03012 (OculusPlugin) OVR_SetViewport\n"
       "01040016 (001) RectT<int>::Contains\n",
       CrashKind::kNative,
       "",
       "mono",
       {"mono!mono_object_get_class", "OculusPlugin!OVR_SetViewport", "001!RectT<int>::Contains"},
       1},
      {"linux player: the trampoline and the handler passed over",
       "Successfully set timeout to 10000!\n"
       "Caught fatal signal - signo:11 code:1 errno:0 addr:0x7fa5cd820670\n"
       "Obtained 35 stack frames.\n"
       "#0  0x007fa69e361980 in funlockfile\n"
       "#1  0x007fa69c2a5b53 in PlatformDependent::LinuxCrashHandler::HandleSignal(int)\n"
       "#2  0x007fa69c2a6c10 in Transform::GetPosition() const\n"
       "#3  0x007fa69c2a7d20 in (Unknown)\n"
       "#4  0x007fa69c2a8e30 in PlayerLoop()\n",
       CrashKind::kNative,
       "SIGSEGV",
       "",
       {"Transform::GetPosition() const", "?", "PlayerLoop()"},
       2},
      {"mono SIGABRT on linux: handler, trampoline, raise and abort passed over",
       "Logging to /root/.config/unity3d/UpSoft/launcher/Player.log\n"
       "Stacktrace:\n"
       "\n"
       "\n"
       "Native stacktrace:\n"
       "\n"
       "\t/home/joe/sims/patcher_Data/Mono/x86_64/libmono.so(+0x98a23) [0x7f7b9ab37a23]\n"
       "\t/lib/x86_64-linux-gnu/libpthread.so.0(+0x153c0) [0x7f7ba820e3c0]\n"
       "\t/lib/x86_64-linux-gnu/libc.so.6(gsignal+0xcb) [0x7f7ba804b18b]\n"
       "\t/lib/x86_64-linux-gnu/libc.so.6(abort+0x12b) [0x7f7ba802a859]\n"
       "\t/home/joe/sims/patcher.x86_64() [0xd2ddd6]\n"
       "\t/home/joe/sims/patcher_Data/Mono/x86_64/libmono.so(mono_x+0xd931d) [0x7f7b9ab7831d]\n"
       "\t/home/joe/sims/patcher.x86_64() [0xcb2978]\n"
       "\n"
       "Debug info from gdb:\n"
       "\n"
       "=================================================================\n"
       "Got a SIGABRT while executing native code. This usually indicates\n",
       CrashKind::kNative,
       "SIGABRT",
       "patcher.x86_64",
       {"patcher.x86_64", "libmono.so!mono_x", "patcher.x86_64"},
       5},
      {"mono's native crash reporting of a SIGSEGV in another library",
       "=================================================================\n"
       "        Native Crash Reporting\n"
       "=================================================================\n"
       "Got a SIGSEGV while executing native code. This usually indicates\n"
       "a fatal error in the mono runtime or one of the native libraries\n"
       "=================================================================\n"
       "\n"
       "=================================================================\n"
       "        Native stacktrace:\n"
       "=================================================================\n"
       "        0x7f44765151f2 - /home/a/u3ds/MonoBleedingEdge/x86_64/libmonobdwgc-2.0.so : \n"
       "        0x7f44764bdecd - /home/a/u3ds/MonoBleedingEdge/x86_64/libmonobdwgc-2.0.so : \n"
       "        0x7f447db7c050 - /lib/x86_64-linux-gnu/libc.so.6 : \n"
       "        0x7f441296e71e - ./linux64/steamclient.so : \n"
       "        0x7f441292b5c8 - ./linux64/steamclient.so : Steam_RunCallbacks\n"
       "        0x7f4412970bc3 - /home/a/u3ds/Unturned_Headless.x86_64 : \n"
       "        0x7f4412970bc4 - /home/a/u3ds/Unturned_Headless.x86_64 : \n",
       CrashKind::kNative,
       "SIGSEGV",
       "steamclient.so",
       {"steamclient.so", "steamclient.so!Steam_RunCallbacks", "Unturned_Headless.x86_64"},
       4},
      {"a crash report cut before its stack",
       "Crash!!!\nSymInit: Symbol-SearchPath: '.', symOptions: 534, UserName: 'joe'\n",
       CrashKind::kNative,
       "",
       "",
       {},
       1},
      {"managed exception, Mono's frames",
       "UnloadTime: 2.011991 ms\n"
       "NullReferenceException: Object reference not set to an instance of an object\n"
       "  at Foo.Bar () [0x00000] in <filename unknown>:0 \n"
       "  at Foo.Baz (Int32 count) [0x0001c] in <3e1b0d7a5f2e4c1a9e0e>:0 \n"
       "  at Qux.Update () [0x00005] in <x>:0 \n"
       "  at Qux.Never () [0x00005] in <x>:0 \n",
       CrashKind::kManaged,
       "NullReferenceException",
       "",
       {"Foo.Bar ()", "Foo.Baz (Int32 count)", "Qux.Update ()"},
       2},
      {"managed exception, the engine's logging frames passed over",
       "System.IO.IOException: Sharing violation on path C:\\Users\\joe\\save.dat\n"
       "UnityEngine.Debug:LogException(Exception)\n"
       "Saves.Writer:Flush() (at Assets/Scripts/Saves/Writer.cs:42)\n"
       "\n"
       "(Filename: Assets/Scripts/Saves/Writer.cs Line: 42)\n",
       CrashKind::kManaged,
       "System.IO.IOException",
       "",
       {"Saves.Writer:Flush()"},
       1},
      {"an exception before a native crash: the crash signs the log",
       "NullReferenceException: Object reference not set to an instance of an object\n"
       "  at Foo.Bar () [0x00000] in <x>:0 \n"
       "\n" +
           kWindowsReport,
       CrashKind::kNative,
       "",
       "UnityPlayer",
       {"UnityPlayer!UnityMain", "UnityPlayer!UnityMain", "UnityPlayer!UnityMain"},
       4},
  };
}

TEST(CrashSignature, RealShapedCrashesSignAsExpected) {
  for (const SignatureCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::optional<CrashSignature> signature = CrashSignatureOf(c.log);
    ASSERT_TRUE(signature.has_value());
    EXPECT_EQ(signature->kind, c.kind);
    EXPECT_EQ(signature->cause, c.cause);
    EXPECT_EQ(signature->module, c.module);
    EXPECT_EQ(signature->frames, c.frames);
    EXPECT_EQ(signature->line, c.line);
    // The analysis, fed in pieces, reads the same signature as a whole text does.
    diagnose::LogAnalyser analyser;
    for (std::size_t at = 0; at < c.log.size(); at += 7) analyser.Feed(c.log.substr(at, 7));
    analyser.Finish();
    const std::optional<CrashSignature> fed = analyser.Result().crash_signature;
    ASSERT_TRUE(fed.has_value());
    EXPECT_EQ(fed->Key(), signature->Key());
  }
}

TEST(CrashSignature, LogsWithoutACrashHaveNone) {
  for (const std::string& log : {
           std::string(),
           std::string("Initialize engine version: 2019.4.30f1\nUnloadTime: 2.0 ms\n"),
           // An exception named inside a sentence, and frames with no exception above them.
           std::string(
               "Exception ticking Pawn: the job was null\n  at Foo.Bar () [0x0] in <x>:0\n"),
           std::string("0x00007FF98B3542BB (UnityPlayer) UnityMain\n#0  0x007f in funlockfile\n"),
       }) {
    EXPECT_FALSE(CrashSignatureOf(log).has_value()) << log;
  }
}

// Two machines: other addresses, folders, user names and IL offsets; the same crash.
TEST(CrashSignature, TheSameCrashOnTwoMachinesSignsAlike) {
  const std::string first =
      "Native stacktrace:\n"
      "\t/home/joe/Game_Data/MonoBleedingEdge/x86_64/libmonobdwgc-2.0.so(+0xd5238) "
      "[0x7fb0e285b238]\n"
      "\t/lib/x86_64-linux-gnu/libpthread.so.0(+0x11390) [0x7fb0e55e0390]\n"
      "\t./Game.x86_64() [0x954160]\n"
      "\t./Game.x86_64() [0x97f3f8]\n"
      "\t./Game.x86_64() [0x97f6fe]\n";
  const std::string second =
      "Native stacktrace:\n"
      "\t/mnt/games/steam/Game_Data/MonoBleedingEdge/x86_64/libmonobdwgc-2.0.so(+0xd5238) "
      "[0x7f11aa21b238]\n"
      "\t/usr/lib/libpthread.so.0(+0x11390) [0x7f11ac3e0390]\n"
      "\t/mnt/games/steam/Game.x86_64() [0x954160]\n"
      "\t/mnt/games/steam/Game.x86_64() [0x97f3f8]\n"
      "\t/mnt/games/steam/Game.x86_64() [0x97f6fe]\n";
  const std::string windows_again =
      "Crash!!!\n========== OUTPUTTING STACK TRACE ==================\n"
      "0x00007FF6654F42BB (UnityPlayer) UnityMain\n0x00007FF6654F3DCA (UnityPlayer) UnityMain\n"
      "0x00007FF664CAF202 (UnityPlayer) UnityMain\n";
  const std::string managed_one =
      "NullReferenceException: a\n  at Foo.Bar () [0x00000] in <aaaa>:0 \n";
  const std::string managed_two =
      "NullReferenceException: b\n  at Foo.Bar () [0x0001f] in <bbbb>:0 \n";
  EXPECT_EQ(CrashSignatureOf(first)->Key(), CrashSignatureOf(second)->Key());
  EXPECT_EQ(CrashSignatureOf(kWindowsReport)->Key(), CrashSignatureOf(windows_again)->Key());
  EXPECT_EQ(CrashSignatureOf(managed_one)->Key(), CrashSignatureOf(managed_two)->Key());
  // Other crashes keep apart: another module, another exception.
  EXPECT_NE(CrashSignatureOf(first)->Key(), CrashSignatureOf(kWindowsReport)->Key());
  EXPECT_NE(CrashSignatureOf(managed_one)->Key(),
            CrashSignatureOf("ArgumentException: a\n  at Foo.Bar () [0x0] in <a>:0\n")->Key());
}

// A frame line longer than any real one is kept short, and never cut inside a character.
TEST(CrashSignature, LongFramesAreCutOnACharacter) {
  const std::string name = "Foo." + std::string(300, 'x') + "\xC3\xA9" + std::string(300, 'y');
  const std::optional<CrashSignature> signature =
      CrashSignatureOf("NullReferenceException: a\n  at " + name + " ()\n");
  ASSERT_TRUE(signature.has_value());
  ASSERT_EQ(signature->frames.size(), 1u);
  EXPECT_LE(signature->frames[0].size(), diagnose::kLongestFrame);
  EXPECT_EQ(signature->frames[0].substr(0, 8), "Foo.xxxx");
}

// The corpus's real logs: the Unity 2019 reports sign by their stack, the UTF-16 copy of a log as
// its UTF-8 original does, and the Linux server by its signal.
std::string ReadCorpus(const std::string& name) {
  std::ifstream file(std::string(TAVRIN_LOG_CORPUS_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(CrashSignature, CorpusLogs) {
  const diagnose::Analysis rx570 =
      diagnose::AnalyseBuffer(ReadCorpus("rimworld-rx570-oom-crash.log"));
  ASSERT_TRUE(rx570.crash_signature.has_value());
  EXPECT_EQ(rx570.crash_signature->module, "UnityPlayer");
  EXPECT_EQ(rx570.crash_signature->line, *rx570.crash_line);
  const diagnose::Analysis utf8 =
      diagnose::AnalyseBuffer(ReadCorpus("rimworld-uhd630-oom-crash.log"));
  const diagnose::Analysis utf16 =
      diagnose::AnalyseBuffer(ReadCorpus("rimworld-uhd630-oom-crash.utf16le.log"));
  ASSERT_TRUE(utf8.crash_signature.has_value());
  ASSERT_TRUE(utf16.crash_signature.has_value());
  EXPECT_EQ(utf8.crash_signature->Key(), utf16.crash_signature->Key());
  const diagnose::Analysis unturned =
      diagnose::AnalyseBuffer(ReadCorpus("unturned-linux-null-device-signal-crash.log"));
  ASSERT_TRUE(unturned.crash_signature.has_value());
  EXPECT_EQ(unturned.crash_signature->cause, "SIGSEGV");
  EXPECT_TRUE(unturned.crash_signature->frames.empty()) << "its only frame is the trampoline";
}

}  // namespace
