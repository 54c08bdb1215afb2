// Compresses each file of FOLDER/dist and writes FOLDER/embedded_frontend.cpp, which embeds them:
//   node scripts/embed-frontend.mjs FOLDER [DEVELOPMENT_ORIGIN]
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync } from 'node:zlib';

const [folder, origin] = process.argv.slice(2);
const dist = join(folder, 'dist');
const files = readdirSync(dist, { recursive: true })
  .filter((path) => statSync(join(dist, path)).isFile())
  .sort()
  .map((path) => {
    const bytes = readFileSync(join(dist, path));
    return { key: `/${path}`, bytes, brotli: brotliCompressSync(bytes) };
  });

const pack = join(folder, 'embedded_frontend.bin');
writeFileSync(pack, Buffer.concat(files.map((file) => file.brotli)));

let offset = 0;
const rows = files.map(({ key, brotli }) => {
  const row = `{${JSON.stringify(key)}, {frontend_pack + ${offset}, ${brotli.length}}},`;
  offset += brotli.length;
  return row;
});
const hashes = files
  .filter((file) => file.key.endsWith('.js'))
  .map((file) => `'sha256-${createHash('sha256').update(file.bytes).digest('base64')}'`);

writeFileSync(
  join(folder, 'embedded_frontend.cpp'),
  `#include "app/desktop/frontend.hpp"

asm(R"(.pushsection .rodata
frontend_pack: .incbin "${pack}"
.popsection)");
extern "C" const char frontend_pack[];

namespace plivet::desktop {
static constexpr EmbeddedFile files[] = {
${rows.join('\n')}
};
const Frontend embedded_frontend{files, "${hashes.join(' ')}"${origin ? `, "${origin}"` : ''}};
}
`,
);
