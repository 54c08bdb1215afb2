#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "app/dictation/download.hpp"
#include "app/dictation/installation.hpp"
#include "app/dictation/transcription.hpp"
#include "app/services/shared_state.hpp"
#include "base/encoding.hpp"
#include "base/process.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

using ::testing::ContainsRegex;

struct Dictation : ::testing::Test, TestApp {
  static void put_script(const fs::path& path, const std::string& script) {
    put_file(path, "#!/bin/sh\n" + script);
    fs::permissions(path, fs::perms::owner_all);
  }

  // Publishes an archive that holds a stand-in for the engine under this name, and any other files given.
  void publish_engine(const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& more = {}) {
    const fs::path source = profile.path() / "source";
    put_script(source / name, "echo bonjour");
    std::vector<std::string> arguments{"-q", "-0", "engine.zip", name};
    for (const auto& [path, bytes] : more) {
      put_file(source / path, bytes);
      arguments.push_back(path);
    }
    run_process({"zip", arguments, source}, services.lifetime);
    const std::string archive = read_file(source / "engine.zip");
    web.on("/maker.test/engine.zip", {.status = 200, .body = archive});
    maker.dictation_engine_url = "https://maker.test/engine.zip";
    maker.dictation_engine_sha256 = hex_encode(sha256(archive));
  }

  // A stand-in for the system's engine, and the fast model.
  void use_system_engine(const std::string& script) {
    put_script(programs / "whisper-cli", script);
    put_file(tools / "ggml-small-q5_1.bin", "weights");
  }

  std::string transcribe(std::size_t bytes) {
    return dictation::transcribe(services, base64_encode(std::string(bytes, '\0')), "rapide");
  }

  void SetUp() override { setenv("PATH", (programs.string() + ":/usr/bin:/bin").c_str(), 1); }
  void TearDown() override { setenv("PATH", usual_path.c_str(), 1); }

  const std::string usual_path = environment_variable("PATH").value_or("");
  const fs::path programs = profile.path() / "programs";
  const fs::path tools = profile.path() / "local/Plivet/tools/whisper";
  const std::string digest = hex_encode(sha256("weights"));
  const dictation::DictationModel model{"tiny.bin", digest, 7};
};

TEST_F(Dictation, InstallsWhatIsMissingAndOnlyWhatMatchesItsDigest) {
  publish_engine("Release/whisper-cli");
  EXPECT_EQ(failure_of([&] { dictation::install(services, model); }),
            "téléchargement impossible : 404 (introuvable)");

  web.on("/huggingface.co/ggerganov/whisper.cpp/resolve/main/tiny.bin", {.status = 200, .body = "tampere"});
  EXPECT_THAT(failure_of([&] { dictation::install(services, model); }),
              StartsWith("le fichier téléchargé n'est pas"));
  EXPECT_FALSE(dictation::find_installation(services, model));
  EXPECT_FALSE(fs::exists(tools / "tiny.part"));

  web.on("/tiny.bin", {.status = 200, .body = "weights"});
  dictation::install(services, model);
  EXPECT_EQ(window.events("dictation-progress").back(), R"({"done":7,"total":7})");
  EXPECT_THAT(web.requests("engine.zip"), SizeIs(1));
  auto installed = dictation::find_installation(services, model).value();
  EXPECT_EQ(run_process({installed.engine}, services.lifetime).output, "bonjour\n");
}

TEST_F(Dictation, ProgressNeverPassesItsTotalWhenAMakersArchiveIsLargerThanCounted) {
  publish_engine("Release/whisper-cli", {{"Release/ggml.so", random_bytes(9 << 20)}});
  put_file(tools / "tiny.bin", "weights");
  dictation::install(services, model);

  const std::vector<std::string> events = window.events("dictation-progress");
  ASSERT_THAT(events, Not(IsEmpty()));
  for (const std::string& event : events) {
    const auto progress = json::read<dictation::DictationProgress>(event);
    ASSERT_LE(progress.done, progress.total) << event;
  }
  const auto last = json::read<dictation::DictationProgress>(events.back());
  EXPECT_GT(last.done, uint64_t{9} << 20);
  EXPECT_EQ(last.done, last.total);
}

TEST_F(Dictation, AnInstallationStartedDuringAnotherWaitsForItAndFetchesNothingTwice) {
  use_system_engine("");
  fs::remove(tools / "ggml-small-q5_1.bin");
  std::promise<void> go_on;
  std::shared_future<void> released = go_on.get_future().share();
  web.on("/ggml-small-q5_1.bin", [&, released](const PeerRequest&) {
    released.wait();
    return HttpResponse{.status = 200, .body = "weights"};
  });
  const dictation::DictationModel fast{"ggml-small-q5_1.bin", digest, 7};
  std::string first_failure, second_failure;
  std::thread first([&] { first_failure = failure_of([&] { dictation::install(services, fast); }); });
  wait_until([&] { return web.requests("ggml-small").size() == 1; });
  std::atomic<bool> started = false;
  std::thread second([&] {
    started = true;
    second_failure = failure_of([&] { dictation::install(services, fast); });
  });
  wait_until([&] { return started.load(); });
  go_on.set_value();
  first.join();
  second.join();

  EXPECT_EQ(first_failure, "(no failure)");
  EXPECT_EQ(second_failure, "(no failure)");
  EXPECT_THAT(web.requests("ggml-small"), SizeIs(1));
  EXPECT_EQ(read_file(tools / "ggml-small-q5_1.bin"), "weights");
  EXPECT_EQ(window.events("dictation-progress"), std::vector<std::string>{R"({"done":7,"total":7})"});
}

TEST_F(Dictation, AnInstallationWithNothingToFetchDoesNotWaitForAnotherUnderWay) {
  use_system_engine("");
  std::promise<void> go_on;
  std::atomic<bool> under_way = false, fast_installed = false;
  std::thread precise([&, released = go_on.get_future()] {
    const std::lock_guard downloading(services.state.dictation_installation);
    under_way = true;
    released.wait();
  });
  std::thread fast;
  OnExit release([&] {
    go_on.set_value();
    precise.join();
    if (fast.joinable()) fast.join();
  });
  wait_until([&] { return under_way.load(); });

  std::string failure;
  fast = std::thread([&] {
    failure = failure_of([&] { dictation::install_dictation(services, "rapide"); });
    fast_installed = true;
  });
  wait_until([&] { return fast_installed.load(); });
  EXPECT_EQ(failure, "(no failure)");
  EXPECT_THAT(web.requests(), IsEmpty());
}

TEST_F(Dictation, ADownloadThatStallsOrNeverEndsIsGivenUpAndLeavesNothing) {
  auto download = [&](const std::string& name) {
    dictation::DictationProgress progress;
    dictation::download_verified(services, "https://models.test/" + name, tools / (name + ".bin"),
                                 {digest, 7, 1s}, progress);
  };
  make_folders(tools);
  web.hang_on("/models.test/silent");
  web.stream_on("/models.test/stalled", "w", false);
  web.stream_on("/models.test/endless", std::string(1 << 16, 'w'), true);
  const std::pair<std::string, std::string> cases[] = {
      {"silent", "téléchargement impossible : le serveur n'a rien envoyé depuis 1 secondes"},
      {"stalled", "téléchargement interrompu : le serveur n'a rien envoyé depuis 1 secondes"},
      {"endless",
       "le fichier téléchargé dépasse la taille attendue : rien n'a été installé, réessaie plus tard"},
  };
  for (const auto& [name, failure] : cases) {
    EXPECT_EQ(failure_of([&] { download(name); }), failure) << name;
    EXPECT_TRUE(fs::is_empty(tools)) << name;
  }

  web.on("/models.test/stalled", {.status = 200, .body = "weights"});
  download("stalled");
  EXPECT_EQ(read_file(tools / "stalled.bin"), "weights");
}

TEST_F(Dictation, AFailedUnpackingLeavesNothing) {
  publish_engine("Release/other");
  EXPECT_EQ(failure_of([&] { dictation::install(services, model); }),
            "décompression du moteur de dictée impossible (Release/whisper-cli absent de l'archive)");
  EXPECT_TRUE(fs::is_empty(tools));
}

TEST_F(Dictation, WithoutAnyEngineSaysWhatToInstall) {
  setenv("PATH", programs.c_str(), 1);
  EXPECT_THAT(failure_of([&] { dictation::install_dictation(services, "rapide"); }),
              HasSubstr("installe whisper.cpp"));
  EXPECT_THAT(web.requests(), IsEmpty());
}

TEST_F(Dictation, RunsTheEngineOnAPrivateFileThatDoesNotOutliveTheCall) {
  use_system_engine(R"(for last; do :; done; stat -c '%a %s' "$last"; echo "$@")");
  EXPECT_FALSE(dictation::dictation_ready(services, "precise"));
  EXPECT_EQ(transcribe(4043), "");
  EXPECT_THAT(transcribe(4044),
              ContainsRegex("^600 4044 -m .*small.* -l fr -nt -np -t [0-9]+ -bs 1 -bo 1 --prompt "
                            "Plivet, .* dossier. -ac 384 -f .*plivet-dictee-[0-9]+-[0-9a-f]+.wav$"));
  EXPECT_THAT(transcribe(44 + 25 * 32000), HasSubstr(" -ac 1344 "));
  EXPECT_THAT(transcribe(45 + 25 * 32000), Not(HasSubstr(" -ac ")));
  for (const auto& entry : fs::directory_iterator(profile.path()))
    EXPECT_NE(entry.path().extension(), ".wav");
}

TEST_F(Dictation, TwoTranscriptionsAtOnceEachReadTheirOwnRecording) {
  // The first waits until the second has ended; each then says how long its recording is.
  const fs::path started = profile.path() / "started", release = profile.path() / "release";
  ASSERT_EQ(mkfifo(release.c_str(), 0600), 0);
  use_system_engine(fmt::format(R"(for last; do :; done
if [ ! -e {0} ]; then touch {0}; read line < {1}; fi
wc -c < "$last")",
                                started.string(), release.string()));
  std::string first, failure;
  std::thread waiting([&] { failure = failure_of([&] { first = transcribe(5000); }); });
  wait_until([&] { return fs::exists(started); });
  EXPECT_EQ(transcribe(6000), "6000");
  std::ofstream(release) << "\n";
  waiting.join();
  EXPECT_EQ(first, "5000") << failure;
  for (const auto& entry : fs::directory_iterator(profile.path()))
    EXPECT_NE(entry.path().extension(), ".wav");
}

TEST_F(Dictation, ACancelStopsAnEngineThatHangsAndALaterDictationWorks) {
  const fs::path started = profile.path() / "started";
  use_system_engine(fmt::format(R"(if [ ! -e {0} ]; then touch {0}; exec sleep 600; fi
echo bonjour)",
                                started.string()));
  std::string failure;
  std::thread hung([&] { failure = failure_of([&] { transcribe(5000); }); });
  wait_until([&] { return fs::exists(started); });
  dictation::cancel_transcriptions(services);
  hung.join();
  EXPECT_EQ(failure, "dictée annulée");
  EXPECT_EQ(transcribe(5000), "bonjour");
  for (const auto& entry : fs::directory_iterator(profile.path()))
    EXPECT_NE(entry.path().extension(), ".wav");
}

TEST_F(Dictation, AStartRemovesWhatAKilledPlivetLeftAndNothingStillInUse) {
  const fs::path abandoned = profile.path() / "plivet-dictee-1-aa.wav";
  const fs::path in_use = profile.path() / "plivet-dictee-2-bb.wav";
  const fs::path other = profile.path() / "plivet-dictee-3-cc.txt";
  for (const fs::path& recording : {abandoned, in_use, other}) put_file(recording, "x\n");
  const Descriptor held = try_lock_file(in_use);
  ChildProcess orphan({"tail", {"-f", abandoned}});
  ChildProcess live({"tail", {"-f", in_use}});
  SystemClock real_clock;
  const Deadline soon = Deadline(real_clock).within(30s);
  ASSERT_EQ(live.read_line(soon), "x");
  for (const char* file : {"ggml-small-q5_1.part", "whisper-bin-x64.zip", "bin.part/Release/whisper-cli",
                           "ggml-small-q5_1.bin", "bin/Release/whisper-cli"}) {
    put_file(tools / file, "");
  }

  dictation::remove_unfinished_installation(services);
  dictation::remove_abandoned_recordings(services);
  EXPECT_EQ(orphan.finish(soon).exit_code, 128 + SIGKILL);
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(in_use));
  EXPECT_TRUE(fs::exists(other));
  std::ofstream(in_use, std::ios::app) << "still\n";
  EXPECT_EQ(live.read_line(soon), "still");
  std::vector<std::string> left;
  for (const fs::path& entry : fs::directory_iterator(tools)) left.push_back(entry.filename());
  EXPECT_THAT(left, UnorderedElementsAre("ggml-small-q5_1.bin", "bin"));
}

TEST_F(Dictation, KeepsOnlyWhatWasSaid) {
  const std::pair<std::string, std::string> cases[] = {
      {" Bonjour (rires [x]) à\ntous.", "Bonjour à tous."}, {"[Musique] ...", ""}, {"a ] b", "a ] b"}};
  for (const auto& [output, text] : cases) {
    use_system_engine("echo '" + output + "'");
    EXPECT_EQ(transcribe(5000), text);
  }
}

TEST_F(Dictation, SaysWhyItFailed) {
  EXPECT_EQ(failure_of([&] { transcribe(5000); }), "la dictée n'est pas encore installée");
  use_system_engine("printf 'loading\\n no memory \\n' >&2; exit 2");
  EXPECT_EQ(failure_of([&] { transcribe(5000); }), "dictée impossible (no memory)");

  const std::pair<const char*, const char*> cases[] = {{"YW!j", "Invalid symbol 33, offset 2."},
                                                       {"YWJjZ", "Invalid input length: 5"},
                                                       {"YQ", "Invalid padding"},
                                                       {"YR==", "Invalid last symbol 82, offset 1."}};
  for (const auto& one : cases) {
    EXPECT_EQ(failure_of([&] { dictation::transcribe(services, one.first, "rapide"); }), one.second);
  }
}

}  // namespace
}  // namespace plivet::test
