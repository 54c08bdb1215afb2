/** The line that the native side writes above a forwarded mail, whose own signature is not the user's. */
const FORWARD_HEADING = '---------- Message transféré ----------';

/** A kept draft's own words, and the forwarded mail under them. */
function splitForward(body: string): { words: string; forwarded: string | null } {
  const heading = body.startsWith(FORWARD_HEADING) ? 0 : body.indexOf(`\n${FORWARD_HEADING}`);
  if (heading < 0) return { words: body, forwarded: null };
  return { words: body.slice(0, heading), forwarded: body.slice(heading).trimStart() };
}

/**
 * Whether a kept draft looks signed before the account's signature is known: a separator line among the user's
 * own words, above any forwarded mail. A signature of pictures alone leaves only its "-- " line, which the reading
 * of the draft trims to "--" where it ends them.
 */
export function isSigned(body: string) {
  return /(^|\n)(-- \r?\n|--\s*$)/.test(splitForward(body).words);
}

/** The signature's words without a "--" line at their top: the mail puts its own separator above them. */
function withoutSeparator(signature: string) {
  const words = signature.trim();
  const [first = '', ...rest] = words.split('\n');
  return first.trim() === '--' ? rest.join('\n').trim() : words;
}

function withoutEnding(words: string, ending: string) {
  const trimmed = words.trimEnd();
  if (!trimmed.endsWith(ending)) return null;
  const above = trimmed.slice(0, trimmed.length - ending.length);
  // A signature of pictures alone has no words: its separator ends the body, which may have lost its blank.
  for (const separator of ending ? ['-- \n', '--\n'] : ['--']) {
    const message = above.endsWith(separator) ? above.slice(0, above.length - separator.length) : null;
    if (message !== null && (message === '' || message.endsWith('\n'))) return message.trimEnd();
  }
  return null;
}

/**
 * The words without the separator and the signature text that end them; unchanged unless they end with exactly
 * that text, so that nothing the user wrote is hidden. The native side takes a signature away by the same test
 * when it signs a draft again (signature::strip_trailing_signature): keep the two in step.
 */
function withoutTrailingSignature(words: string, signature: string) {
  // A draft signed before the separator line that heads a signature was left out holds both separators.
  for (const ending of [signature.trim(), withoutSeparator(signature)]) {
    const message = withoutEnding(words, ending);
    if (message !== null) return message;
  }
  return words;
}

/** A kept draft as the user wrote it: without the signature, given as its plain text, that its last save added. */
export function unsignedDraft(body: string, signature: string) {
  const { words, forwarded } = splitForward(body);
  const unsigned = withoutTrailingSignature(words, signature);
  if (unsigned === words) return body;
  return forwarded === null ? unsigned : [unsigned, forwarded].filter(Boolean).join('\n\n');
}
