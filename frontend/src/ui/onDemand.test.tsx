import { render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { expect, test } from 'vitest';
import { fetchSoonWanted, onDemand } from './onDemand';

const Greeting = ({ name }: { name: string }) => <p>Bonjour {name}</p>;

test('a component on demand shows nothing until its module has loaded, and draws at once once fetched soon', async () => {
  const Later = onDemand('Greeting', async () => ({ Greeting }));
  render(
    <Suspense>
      <Later name="Inès" />
    </Suspense>,
  );
  expect(screen.queryByText('Bonjour Inès')).toBeNull();
  await screen.findByText('Bonjour Inès');

  const Soon = onDemand('Greeting', async () => ({ Greeting }), { soon: true });
  await fetchSoonWanted();
  // Drawn in the same pass: no empty frame on first use.
  render(
    <Suspense>
      <Soon name="Léa" />
    </Suspense>,
  );
  expect(screen.getByText('Bonjour Léa')).toBeDefined();
});
