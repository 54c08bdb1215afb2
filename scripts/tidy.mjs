// Runs clang-tidy on the sources of src/: node scripts/tidy.mjs BUILD_FOLDER JOBS
// A source is checked again only when it, a header that it includes, its flags or the checks have changed.
import { execFile, execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

const [build, jobs] = process.argv.slice(2);
const root = process.cwd();
const passed = join(process.env.XDG_CACHE_HOME ?? join(homedir(), '.cache'), 'plivet-tidy');
const output = (program, ...args) => execFileSync(program, args, { encoding: 'utf8', maxBuffer: Infinity });
const checks = output('clang-tidy', '--version') + readFileSync('.clang-tidy');

/** The project's files that the last build read, for each object file. */
const inputsOf = new Map(
  output('ninja', '-C', build, '-t', 'deps')
    .split('\n\n')
    .map((entry) => {
      const [heading, ...lines] = entry.split('\n');
      const files = lines.map((line) => resolve(build, line.trim()));
      return [heading.split(':')[0], files.filter((file) => file.startsWith(root))];
    }),
);

function fingerprint({ command }) {
  const hash = createHash('sha256').update(checks).update(command.replaceAll(root, ''));
  for (const file of inputsOf.get(command.match(/ -o (\S+)/)[1])) hash.update(readFileSync(file));
  return hash.digest('hex');
}

async function check(source) {
  const mark = join(passed, fingerprint(source));
  if (existsSync(mark)) return;
  try {
    await promisify(execFile)('clang-tidy', ['--quiet', '-p', build, '--extra-arg=-w', source.file]);
    writeFileSync(mark, '');
  } catch (failure) {
    console.error(failure.stdout || failure.message);
    process.exitCode = 1;
  }
}

mkdirSync(passed, { recursive: true });
const queue = JSON.parse(readFileSync(join(build, 'compile_commands.json'), 'utf8')).filter((source) =>
  source.file.startsWith(join(root, 'src')),
);
console.log(`clang-tidy: ${queue.length} sources`);
await Promise.all(
  Array.from({ length: Number(jobs) }, async () => {
    while (queue.length > 0) await check(queue.pop());
  }),
);
