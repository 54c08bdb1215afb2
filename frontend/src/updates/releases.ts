import notesText from './release-notes.md?raw';

export interface Release {
  version: string;
  date: string | null;
  notes: string[];
}

/** Negative when `a` is older than `b`. Only the first three numbers count. */
export function compareVersions(a: string, b: string): number {
  const numbers = (version: string) =>
    version
      .replace(/^v/, '')
      .split(/[.+-]/)
      .map((piece) => Number(piece) || 0);
  const [left, right] = [numbers(a), numbers(b)];
  return [0, 1, 2].map((i) => (left[i] ?? 0) - (right[i] ?? 0)).find((difference) => difference !== 0) ?? 0;
}

export function parseReleaseNotes(text: string): Release[] {
  const releases: Release[] = [];
  for (const line of text.split('\n').map((raw) => raw.trimEnd())) {
    const heading = /^## v?(\d+\.\d+\.\d+)(?:\s*[-–—]\s*(.+))?$/.exec(line);
    if (heading) releases.push({ version: heading[1]!, date: heading[2] ?? null, notes: [] });
    else if (line.startsWith('- ')) releases.at(-1)?.notes.push(line.slice(2).trim());
  }
  return releases;
}

/** Newest first. */
export const releaseNotes = parseReleaseNotes(notesText);
