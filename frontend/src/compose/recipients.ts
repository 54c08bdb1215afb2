import type { Address } from '../bridge';
import { lowerComposed } from '../lib/text';

const MOST_PROPOSALS = 6;
const SHORTEST_FRAGMENT = 2;

/** `present` followed by the addresses in `typed` that it does not hold yet. */
export function addAddresses(present: string[], typed: string): string[] {
  const addresses = [...present];
  for (const word of typed.split(/[\s,;<>]+/).filter((piece) => piece.includes('@'))) {
    if (!addresses.some((address) => address.toLowerCase() === word.toLowerCase())) addresses.push(word);
  }
  return addresses;
}

export function formatAddress({ name, email }: Address): string {
  const plainName = name?.replace(/["\\<>]/g, '').trim();
  return plainName ? `"${plainName}" <${email}>` : email;
}

/** A recipient field as what is settled and what is being typed. */
function splitField(text: string) {
  const start = Math.max(text.lastIndexOf(','), text.lastIndexOf(';')) + 1;
  return { settled: text.slice(0, start), fragment: lowerComposed(text.slice(start).trim()) };
}

export function proposeContacts(text: string, contacts: Address[]): Address[] {
  const { fragment } = splitField(text);
  // Counted in characters: one beyond U+FFFF takes two units of a JavaScript string.
  if ([...fragment].length < SHORTEST_FRAGMENT) return [];
  const present = addAddresses([], text.toLowerCase());
  return contacts
    .filter(
      ({ name, email }) =>
        !present.includes(email) && (email.includes(fragment) || (name && lowerComposed(name).includes(fragment))),
    )
    .slice(0, MOST_PROPOSALS);
}

export const completeWith = (text: string, contact: Address) =>
  `${splitField(text).settled} ${formatAddress(contact)}, `.trimStart();
