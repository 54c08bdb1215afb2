export interface Criteria {
  role?: string;
  /** A regular expression's source and flags. */
  name?: [string, string];
  text?: [string, string];
  css?: string;
}

/** Runs in the page, so it may use nothing outside itself. Answers the visible matches in document order. */
export function locate(root: Element | null, { role, name, text, css }: Criteria): Element[] {
  const tagsOfRole: Record<string, string> = {
    button: 'button',
    checkbox: 'input[type=checkbox]',
    combobox: 'select',
    dialog: 'dialog',
    heading: 'h1, h2, h3, h4',
    link: 'a[href]',
    listitem: 'li',
    navigation: 'nav',
    option: 'option',
    radio: 'input[type=radio]',
    textbox: 'textarea, [contenteditable=true], input:not([type=checkbox], [type=radio], [type=file])',
  };
  const matches = (value: string | null | undefined, [source, flags]: [string, string]) =>
    new RegExp(source, flags).test((value ?? '').replace(/\s+/g, ' ').trim());
  const namesOf = (element: Element) => [
    ...['aria-label', 'title', 'placeholder'].map((attribute) => element.getAttribute(attribute)),
    ...Array.from((element as HTMLInputElement).labels ?? [], (label) => label.innerText),
    document.getElementById(element.getAttribute('aria-labelledby') ?? '')?.innerText,
    (element as HTMLElement).innerText,
  ];

  const ofRole = role && `[role=${role}], :is(${tagsOfRole[role] ?? ':not(*)'}):not([role])`;
  const found = Array.from((root ?? document.body).querySelectorAll(css ?? ofRole ?? '*'))
    .filter((element) => !role || !element.closest('[inert]'))
    .filter((element) => !text || matches(element.textContent, text))
    .filter((element) => !name || namesOf(element).some((value) => value && matches(value, name)))
    .filter((element) => css || element.matches('option') || element.getClientRects().length > 0);
  // Of nested elements that hold a text, the innermost is meant.
  return role || css
    ? found
    : found.filter((outer) => !found.some((inner) => inner !== outer && outer.contains(inner)));
}
