#include "app/codemode/runner.hpp"

#include <ctime>
#include <future>

#include "app/codemode/api_document.hpp"
#include "base/text.hpp"
#include "support/test_app.hpp"

namespace plivet::test {
namespace {

using ::testing::EndsWith;

struct CodeMode : ::testing::Test, TestApp {
  // The answer, or the failure after "ERROR ".
  std::string run(std::string_view program) { return run_on(services, program); }

  std::string run_on(const Services& given, std::string_view program) {
    try {
      return codemode::run_code(given, program, tools);
    } catch (const Error& error) {
      return fmt::format("ERROR {}", error.what());
    }
  }

  // The program calls a tool just before it hangs.
  std::string run_to_time_limit(const std::string& program) {
    const std::size_t before = calls.copy().size();
    auto answer = std::async(std::launch::async, [&] { return run(program); });
    wait_until([&] { return calls.copy().size() > before; });
    clock.run_out(180s);
    return answer.get();
  }

  Guarded<std::vector<std::string>> calls;
  codemode::Toolbox tools{
      .call =
          [this](const Services& bounded, std::string_view name, const json::Raw& arguments) {
            calls.lock()->push_back(fmt::format("{} {}", name, arguments.text));
            if (name == "plivet_hang") bounded.lifetime.wait();
            if (name == "plivet_echo") return codemode::CodeReply{arguments.text};
            if (name == "plivet_unstarted") return codemode::CodeReply{"refusé", true, false};
            return codemode::CodeReply{"{pas du JSON", name == "plivet_refuse"};
          },
      .json_tools = {"plivet_list_messages"},
      .acting_tools = {"plivet_send", "plivet_refuse", "plivet_run_code", "plivet_unstarted"},
  };
};

TEST_F(CodeMode, AnswersTheValueTheLogAndTheCountOfCalls) {
  EXPECT_EQ(run("let a = 1; // no return"), "Résultat :\nnull\n\n[0 appel(s) à Plivet]");
  EXPECT_EQ(
      run(R"(console.log("vu", {a: 1}); console.error(); return {é: (await plivet.echo({n: "😀"})).n};)"),
      "Résultat :\n{\n  \"é\": \"😀\"\n}\n\nJournal (console.log) :\nvu {\n  \"a\": 1\n}\n\n\n"
      "[1 appel(s) à Plivet]");
  EXPECT_THAT(run("try { plivet.refuse() } catch (e) { return e.message + plivet.other() }"),
              HasSubstr("{pas du JSON{pas du JSON"));
  EXPECT_TRUE(text::is_valid_utf8(run(R"(console.log("\ud83d"); throw "\ud83d")")));
}

TEST_F(CodeMode, MethodsNameToolsAndAskForJson) {
  run(R"(plivet.listAccounts(); (await plivet).call("plivet_list_messages", {limit: 2});
         plivet.listMessages({response_format: "markdown"}); plivet.listMessages([]);
         plivet.listMessages({limit: 1e20}); plivet.listMessages({response_format: null}))");
  EXPECT_THAT(
      calls.copy(),
      ElementsAre("plivet_list_accounts {}", R"(plivet_list_messages {"limit":2,"response_format":"json"})",
                  R"(plivet_list_messages {"response_format":"markdown"})", "plivet_list_messages []",
                  R"(plivet_list_messages {"limit":1e+20,"response_format":"json"})",
                  R"(plivet_list_messages {"response_format":"json"})"));
}

TEST_F(CodeMode, ProgramsHaveNoOtherWayOutAndShareNothing) {
  run("globalThis.left = 1");
  EXPECT_THAT(
      run(R"(return ["left", "__plivetCall", "__plivetLog", "std", "os", "require", "setTimeout", "fetch"]
                       .filter((name) => name in globalThis))"),
      StartsWith("Résultat :\n[]"));
  EXPECT_THAT(run(R"(await import("os"))"), StartsWith("ERROR Erreur : could not load module"));
}

TEST_F(CodeMode, FailuresAreToldWithTheLog) {
  const std::pair<std::string, std::string> cases[] = {
      {" \n", "code vide : écris un programme JavaScript qui se termine par return."},
      {std::string(100'001, ';'), "programme trop long (100001 caractères, 100000 au plus)."},
      {"console.log(1); throw 'non'", "Erreur : non\n\nJournal (console.log) :\n1"},
      {"throw new Error('non')", "Erreur : non\n    at <anonymous> (eval_script:2"},
      {"String = () => 'autre'; throw Symbol('x')", "Erreur : Symbol(x)"},
      {"throw {get message() { throw 1 }, stack: 'pile '}", "Erreur : \npile"},
      {"undeclared = 1", "Erreur : 'undeclared' is not defined"},
      {"return (", "Erreur : unexpected token"},
      {"return 1n", "Erreur : Do not know how to serialize a BigInt"},
      {"plivet.refuse()", "Erreur : {pas du JSON\n"},
      {"plivet.runCode({code: '1'})", "Erreur : un programme ne lance pas un autre programme."},
      {"plivet.echo(() => 1)", "Erreur : a string is expected"},
      {"await new Promise(() => {})",
       "erreur du bac à sable : Error blocking on a promise resulted in a dead lock"},
      {"Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0)",
       "Erreur : cannot block in this thread"},
      {"JSON.stringify = () => 1", "erreur du bac à sable : "},
      {"})})(); (() => { const __value = 1; (() => {", "erreur du bac à sable : "},
  };
  for (const auto& [program, start] : cases) EXPECT_THAT(run(program), StartsWith("ERROR " + start));
}

TEST_F(CodeMode, AFailedProgramNamesTheCallsThatMayHaveActed) {
  EXPECT_EQ(
      run("plivet.listMessages(); plivet.send(); try { plivet.refuse() } catch {} console.log('vu');"
          // Refused before they reach a tool, these have done nothing.
          "try { plivet.send({body: 'x'.repeat(1 << 20)}) } catch {}"
          "try { plivet.runCode({code: '1'}) } catch {} try { plivet.unstarted() } catch {} throw 'non'"),
      "ERROR Erreur : non\n\nDéjà servis avant l'échec, à ne pas refaire : appel 2 (plivet_send), appel 3 "
      "(plivet_refuse, en erreur).\n\nJournal (console.log) :\nvu");
  EXPECT_EQ(run_to_time_limit("plivet.send(); for (;;);"),
            "ERROR programme arrêté : plus de 180 secondes.\n\nDéjà servis avant l'échec, à ne pas refaire : "
            "appel 1 (plivet_send).");
  EXPECT_THAT(run("plivet.send(); return 1"), EndsWith("\n\n[1 appel(s) à Plivet]"));
}

TEST_F(CodeMode, AProgramCutShortByPlivetsEndSaysSoAndNamesWhatActed) {
  Services ending = services;
  ending.lifetime = services.lifetime.child();
  auto answer = std::async(std::launch::async, [&] { return run_on(ending, "plivet.send(); for (;;);"); });
  wait_until([&] { return !calls.copy().empty(); });
  ending.lifetime.cancel();
  EXPECT_EQ(answer.get(),
            "ERROR programme arrêté : Plivet se ferme.\n\nDéjà servis avant l'échec, à ne pas refaire : "
            "appel 1 (plivet_send).");
}

TEST_F(CodeMode, CallsTheAnswerAndTheLogAreCapped) {
  // Read as JSON outside the engine's memory limit, they could take the process's memory.
  EXPECT_THAT(run("try { plivet.echo({s: 'x'.repeat(2 ** 20)}) } catch (e) { return e.message }"),
              HasSubstr("arguments trop longs pour un appel (1048584 octets, 1048576 au plus)"));
  EXPECT_THAT(calls.copy(), IsEmpty());

  EXPECT_THAT(run("try { for (;;) plivet.echo() } catch (e) { return e.message }"),
              EndsWith("(300 au plus) : découpe le travail.\"\n\n[300 appel(s) à Plivet]"));
  EXPECT_THAT(calls.copy(), SizeIs(300));

  const std::string answer = run("return 'é'.repeat(70000)");
  EXPECT_THAT(answer.substr(text::first_chars(answer, 60'000).size()), StartsWith("\n\n[… résultat tronqué"));

  // What acted is still told after a message cut short.
  const std::string thrown = run("plivet.send(); throw 'é'.repeat(70000)");
  const std::size_t message_end =
      text::first_chars(thrown, std::string_view("ERROR ").size() + 60'000).size();
  EXPECT_THAT(thrown.substr(message_end),
              testing::AllOf(StartsWith("\n\n[… résultat tronqué"),
                             EndsWith("à ne pas refaire : appel 1 (plivet_send).")));

  const std::string logged =
      run("const line = 'é'.repeat(1e5); for (let i = 0; i < 200; i++) console.log(line); throw 1");
  EXPECT_LT(logged.size(), 1'100'000u);
  EXPECT_THAT(logged, EndsWith("é\n[… journal tronqué]"));
}

TEST_F(CodeMode, NoProgramExhaustsTheProcess) {
  for (const char* bomb : {
           "const all = []; for (;;) all.push({})",
           "let s = 'x'; for (;;) [...(s += s)]",
           "new ArrayBuffer(70e6)",
           "const all = []; for (;;) try { all.push(new Array(1e4).fill(0)) } catch {}",
           "const more = () => { Promise.resolve().then(more); Promise.resolve().then(more) }; more(); await "
           "new Promise(() => {})",
           "const all = []; for (;;) (async () => { for (;;) all.push([]) })()",
       }) {
    EXPECT_EQ(run(bomb), "ERROR Erreur : out of memory") << bomb;
  }
  for (const char* recursion : {
           "const f = () => f(); f()",
           "const f = async () => { await f() }; await f()",
           "let a = []; for (let i = 0; i < 1e5; i++) a = [a]; return a",
           "JSON.parse('['.repeat(1e6))",
           "eval('('.repeat(1e6))",
           "new RegExp('(?:'.repeat(1e6))",
           "let p = {}; for (let i = 0; i < 1e5; i++) p = new Proxy(p, {}); p.x",
       }) {
    EXPECT_THAT(run(recursion), AllOf(StartsWith("ERROR Erreur : "), HasSubstr("stack overflow")))
        << recursion;
  }
  // Only what is alive counts against the limit.
  EXPECT_THAT(run("for (let i = 0; i < 300; i++) { const o = {b: new ArrayBuffer(1e6)}; o.self = o }"),
              StartsWith("Résultat"));
}

std::size_t script_threads() {
  return std::ranges::count_if(fs::directory_iterator("/proc/self/task"), [](const fs::path& task) {
    return best_effort([&] { return read_file(task / "comm"); }) == "plivet-code\n";
  });
}

TEST_F(CodeMode, TheTimeLimitStopsAnyProgram) {
  const std::string stopped = "ERROR programme arrêté : plus de 180 secondes.";
  EXPECT_EQ(run_to_time_limit("console.log('vu'); plivet.echo(); for (;;);"),
            stopped + "\n\nJournal (console.log) :\nvu");
  for (const char* endless : {
           "plivet.hang(); for (;;) try { plivet.echo() } catch {}",
           "plivet.echo(); for (;;) await 1",
           "plivet.echo(); for (;;) (async () => { for (;;); })()",
           "plivet.echo(); /(a+)+b/.test('a'.repeat(99))",
           "plivet.echo(); throw {get message() { for (;;); }}",
       }) {
    EXPECT_EQ(run_to_time_limit(endless), stopped) << endless;
  }
  wait_until([] { return script_threads() == 0; });

  // Nothing can stop this loop of the engine's, which does not hold back the answer or the next program.
  EXPECT_EQ(run_to_time_limit("let a = []; for (let i = 0; i < 60; i++) a = [a, a];"
                              "a.flat({valueOf() { plivet.echo(); return 99 }})"),
            stopped);
  EXPECT_THAT(run("return 1"), StartsWith("Résultat :\n1"));
}

// The thread of a program that the engine cannot stop at once is left to end by itself, which it may do while
// the process's static objects are destroyed.
TEST(CodeModeDeathTest, AProgramThatOutlivesItsProcessLetsItEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto end_while_a_program_runs = [] {
    // Registered before anything below is built, this runs once all of it is destroyed, and lets the
    // program's thread end then.
    std::atexit([] { best_effort([] { wait_until([] { return script_threads() == 0; }); }); });
    {
      TestApp app;
      const Services ending = app.services.with_lifetime(app.services.lifetime.child());
      std::atomic<bool> called = false;
      const codemode::Toolbox tools{.call = [&](const Services&, std::string_view, const json::Raw&) {
        called = true;
        return codemode::CodeReply{"{}"};
      }};
      auto answer = std::async(std::launch::async, [&] {
        return failure_of([&] {
          codemode::run_code(ending,
                             "let a = []; for (let i = 0; i < 23; i++) a = [a, a];"
                             "a.flat({valueOf() { plivet.echo(); return 99 }})",
                             tools);
        });
      });
      wait_until([&] { return called.load(); });
      // Then only the program works: this much time takes it well into the loop, which lasts far longer.
      const std::clock_t before = std::clock();
      wait_until([&] { return std::clock() - before > CLOCKS_PER_SEC / 20; });
      ending.lifetime.cancel();
      fmt::print(stderr, "{}\n", answer.get());
    }
    std::exit(0);
  };
  EXPECT_EXIT(end_while_a_program_runs(), testing::ExitedWithCode(0), "programme arrêté : Plivet se ferme");
}

TEST(CodeApi, DeclaresEachToolButItsOwn) {
  const json::Raw catalogue{R"([
    {"name": "plivet_run_code"}, {"name": "plivet_code_api"}, 7,
    {"name": "plivet_list_accounts", "inputSchema": {"properties": {}, "required": []}},
    {"name": "plivet_get_message", "description": " Lit\n un  */ mail. ", "inputSchema": {"required": ["uid"], "properties": {
      "uid": {"type": "integer", "description": "N*/"}, "kind": {"type": "string", "enum": ["a", "b"]},
      "to": {"type": "array", "items": {"type": "string"}}, "any": {"type": "array"},
      "of": {"type": "object", "properties": {"on": {"type": "boolean"}}}}}}])"};
  EXPECT_THAT(codemode::code_api_document(catalogue, {"plivet_get_message"}), EndsWith(R"(done };
```

```ts
declare const plivet: {
  /**  */
  listAccounts(args?: {}): string /* texte */;
  /** Lit un * / mail. */
  getMessage(args: {
    any?: unknown[];
    kind?: "a" | "b";
    of?: {
    on?: boolean;
  };
    to?: string[];
    /** N* / */
    uid: number;
  }): any /* données JSON */;
  /** Appelle un outil par son nom MCP complet. */
  call(tool: string, args?: object): any;
};
```
)"));
}

}  // namespace
}  // namespace plivet::test
