/**
 * At most `count` characters of the text. A character beyond U+FFFF takes two units of a JavaScript string,
 * and a cut between them would leave half of it to show as a broken sign.
 */
export function firstChars(text: string, count: number) {
  let end = 0;
  for (let kept = 0; kept < count && end < text.length; kept++) end += text.codePointAt(end)! > 0xffff ? 2 : 1;
  return text.slice(0, end);
}

/** Lower case, with each accented letter in one form: some systems write « é » as « e » followed by its accent. */
export const lowerComposed = (text: string) => text.normalize('NFC').toLowerCase();
