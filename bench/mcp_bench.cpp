#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/process.hpp"
#include "base/text.hpp"
#include "harness.hpp"
#include "support/files.hpp"

namespace plivet::bench {
namespace {

void start_and_initialize(const Invocation& server, const Deadline& deadline) {
  ChildProcess child(server);
  child.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
              R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})"
              "\n");
  if (!text::contains(child.read_line(deadline).value_or(""), "serverInfo")) {
    fail("{} gave no answer: {}", server.program.string(), child.finish(deadline).errors);
  }
}

}  // namespace

void measure() {
  const test::TemporaryFolder data;
  setenv("APPDATA", data.path().c_str(), 1);
  SystemClock clock;
  const Deadline deadline = Deadline(clock).within(5min);

  const Invocation plivet{PLIVET_PROGRAM, {"--mcp"}};
  const Invocation empty{"node", {test::tests_path("../bench/empty_mcp_server.mjs")}};
  compare(
      "--mcp, start to first answer, against an empty server on the official SDK",
      [&] { start_and_initialize(plivet, deadline); }, [&] { start_and_initialize(empty, deadline); }, 0.5);
}

}  // namespace plivet::bench
