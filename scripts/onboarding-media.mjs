// Makes the guide's video, its last picture and its narrations, in frontend/public/onboarding.
// They are committed: run this only to change them. It needs the Debian packages ffmpeg and espeak-ng.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const PUBLIC = join(import.meta.dirname, '../frontend/public');
const OUTPUT = join(PUBLIC, 'onboarding');

// The name is spelled as it is said.
const NARRATIONS = {
  mail: 'Commençons par ta boîte mail. Tape ton adresse : Plivette trouve les réglages.',
  ai: "Choisis l'intelligence artificielle qui triera tes mails, puis colle ta clé. La première est gratuite.",
  messaging: 'Si tu veux, relie Télégramme, pour recevoir le point sur ton téléphone.',
  agents: 'Tu utilises déjà un agent ? Branche-le : il pourra lire et ranger tes mails.',
  done: "C'est la fin du guide. Avec une boîte mail et une intelligence artificielle, Plivette peut trier.",
};

// The video has no words, so that it serves both languages: mails pass behind the icon and land in four trays.
const [WIDTH, HEIGHT, FRAME_RATE] = [960, 420, 30];
const TRAY_COLORS = ['#ea580c', '#0d9488', '#4f46e5', '#64748b'];
const TRAY_OF_MAIL = [2, 0, 3, 1, 2, 2, 0, 1, 3, 2];
const [MAIL_INTERVAL, MAIL_TRAVEL] = [0.45, 0.8];
const DURATION = TRAY_OF_MAIL.length * MAIL_INTERVAL + 2 * MAIL_TRAVEL;
const ICON = { x: WIDTH / 2, y: 96 };
const ICON_SHAPES = readFileSync(join(PUBLIC, 'plivet.svg'), 'utf8').replace(/<\/?svg[^>]*>/g, '');

const trayLeft = (tray) => 36 + tray * 228;

function between(from, to, time) {
  const part = Math.max(0, Math.min(1, time / MAIL_TRAVEL));
  const eased = part * part * (3 - 2 * part);
  return { x: from.x + (to.x - from.x) * eased, y: from.y + (to.y - from.y) * eased };
}

const drawTray = (color, tray) =>
  `<rect x="${trayLeft(tray)}" y="204" width="204" height="196" rx="18" fill="${color}" opacity=".14"/>
<rect x="${trayLeft(tray) + 72}" y="386" width="60" height="6" rx="3" fill="${color}"/>`;

function drawMail(tray, index, time) {
  const age = time - index * MAIL_INTERVAL;
  const sorted = age > MAIL_TRAVEL;
  const level = TRAY_OF_MAIL.slice(0, index).filter((other) => other === tray).length;
  const place = { x: trayLeft(tray) + 102, y: 359 - level * 42 };
  const { x, y } = sorted ? between(ICON, place, age - MAIL_TRAVEL) : between({ ...ICON, x: -100 }, ICON, age);
  const scale = Math.min(1, 0.55 + Math.hypot(x - ICON.x, y - ICON.y) / 300);
  return `<g transform="translate(${x} ${y}) scale(${scale}) translate(-90 -18)">
<rect width="180" height="36" rx="10" fill="#fff" stroke="#d9dce3"/>
<circle cx="20" cy="18" r="9" fill="${sorted ? TRAY_COLORS[tray] : '#c9ced7'}"/>
<rect x="38" y="10" width="${50 + ((index * 17) % 40)}" height="6" rx="3" fill="#4d5664"/>
<rect x="38" y="21" width="${125 - ((index * 23) % 35)}" height="5" rx="2.5" fill="#c9ced7"/></g>`;
}

const drawFrame = (time) => `<svg xmlns="http://www.w3.org/2000/svg" width="${WIDTH}" height="${HEIGHT}" viewBox="0 0 ${WIDTH} ${HEIGHT}">
<rect width="${WIDTH}" height="${HEIGHT}" fill="#fff"/>
${TRAY_COLORS.map(drawTray).join('\n')}
${TRAY_OF_MAIL.map((tray, index) => drawMail(tray, index, time)).join('\n')}
<g transform="translate(${ICON.x - 56} ${ICON.y - 56}) scale(1.75)">${ICON_SHAPES}</g>
</svg>
`;

const ffmpeg = (inputs, options, name) =>
  execFileSync('ffmpeg', ['-v', 'error', '-y', ...inputs, '-bitexact', ...options.split(' '), join(OUTPUT, name)]);

function makeVideo(scratch) {
  for (let frame = 0; frame <= DURATION * FRAME_RATE; frame++)
    writeFileSync(join(scratch, `${frame}.svg`), drawFrame(frame / FRAME_RATE));
  ffmpeg(
    ['-framerate', String(FRAME_RATE), '-i', join(scratch, '%d.svg')],
    '-c:v libx264 -profile:v baseline -preset veryslow -crf 24 -pix_fmt yuv420p -colorspace smpte170m -movflags +faststart',
    'intro.mp4',
  );
  writeFileSync(join(OUTPUT, 'intro.svg'), drawFrame(DURATION));
}

function makeNarration(scratch, name, text) {
  const speech = join(scratch, `${name}.wav`);
  execFileSync('espeak-ng', ['-v', 'fr', '-s', '150', '-a', '70', '-w', speech, text]);
  ffmpeg(['-i', speech], '-c:a libmp3lame -b:a 32k', `${name}.mp3`);
}

const scratch = mkdtempSync(join(tmpdir(), 'plivet-media-'));
try {
  mkdirSync(OUTPUT, { recursive: true });
  makeVideo(scratch);
  for (const [name, text] of Object.entries(NARRATIONS)) makeNarration(scratch, name, text);
} finally {
  rmSync(scratch, { recursive: true });
}
