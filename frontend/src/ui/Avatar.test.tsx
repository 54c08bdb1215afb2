import { cleanup, render } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { Avatar } from './Avatar';

afterEach(cleanup);

test.each([
  ['E\u0301mile Zola', 'bob@example.org', 'ÉZ'],
  ['zoé o\u0308hler', 'bob@example.org', 'ZÖ'],
  ['Ta\u0330m', 'bob@example.org', 'T'],
  ['', 'bob.roy@example.org', 'BR'],
  ['« ! »', 'bob@example.org', '?'],
])('the avatar of "%s" <%s> shows %s', (name, email, initials) => {
  const { container } = render(<Avatar address={{ name, email }} />);
  expect(container.textContent).toBe(initials);
});
