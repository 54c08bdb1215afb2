import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: { testTimeout: 120_000, hookTimeout: 60_000, maxWorkers: 4, expect: { poll: { timeout: 30_000 } } },
});
